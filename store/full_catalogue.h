#pragma once
// The whole catalogue: the 8.3 names of compfile.dat and compfile.idx (FCP.h), and beside them
// the companion store of the same folder, which keeps every other name whole (a "full name") and
// the fingerprint (size, modification time, content hash) of every file added while it existed,
// 8.3 names included. The records of compfile.dat keep p1 and p2 zero: a program that knows only
// the two old files still reads a sound catalogue of the 8.3 names.
//
// Which kind a name is, and its key, come from names::SplitFileName (names/catalogue_name.h).
// An 8.3 name's identity is its picid, as the old record has always been found by it: PHOTO.PNG
// is the entry PHOTO.JPG when that is catalogued, and its fingerprint tells whether it is the same
// file. A full name's identity is its whole key: base and extension, case folded.
//
// A name may have any number of pictures. The first picture of an 8.3 key is its record (and the
// fingerprint beside it); every further picture under the same key (another extension, another
// camera folder, a counter that restarted) is a row of the companion store beside it, believed
// only while that record and its fingerprint stand. A full name likewise keeps its first picture
// in its own row and every further one beside it. A picture is the same as another by its bytes
// (size and hash) or by its image data without metadata; it looks alike by its perceptual
// fingerprint (store/picture_keys.h). An empty file is no picture: it has no content identity.
//
// These calls work on the store opened by Fcpopen. Each shows nothing: it returns, with its
// answer, the failures it met (store_status.h), each with the text the user is to be told, in
// the order met; a name that is not catalogued is an answer, never a failure. The window's calls
// at the end of this header take an hwnd and show those failures, one message each, owned by it,
// as the Fcp calls do; their callers show nothing more.
//
// Order of writes: a fingerprint reaches the companion store before the 8.3 record that it belongs
// to is counted, so a name reported added always has its fingerprint; a fingerprint whose 8.3
// record is missing (a crash in between, an old program's delete) is an orphan, never believed,
// and dropped when it is met.
//
// A batch (Add) or pass (Delete) of both kinds is whole or undone across both stores, whatever
// stops it. It holds the writers' lock (FcpHold) from its first look to its last change, so that
// what it looked up stays true. Its full names are staged first, in one commit of the companion
// store, where no reader takes them for entries: those it adds as rows of their own kind, those
// it deletes marked for removal, and with them one mark that names the witness, an 8.3 record
// of the batch (the first name it adds that was not catalogued; for a pass, the first it deletes
// that was). Then readers are kept out (FcpKeepReadersOut), the 8.3 batch or pass runs and ends
// (its count on disk is the batch's commit), and a second commit makes the staged names entries
// or drops them, as the 8.3 side ended; then readers come in again. A batch that was stopped
// between the two commits is settled by the next writer, under the same lock, before it looks
// at anything (at its opening, or its first add or delete): an add stands when the witness is
// there with its ext and date, a delete when it is gone. Until then a reader judges it by the
// same witness (StagedBatchEnded in the .cpp), so it sees the whole batch or none of it at every
// moment. A batch of full names alone is one commit, made with readers out; one of 8.3 names
// alone is the 8.3 batch, as before. What this cannot cover: a program that knows only the two
// old files and deletes or adds again the witness of a stopped batch before it is settled turns
// the batch's full names with it.
//
// Readers: every read of the companion store is made under the lock to read the 8.3 store,
// taken first (as writers take theirs first), and a OneState holds that lock for a whole
// command. Since writers change what readers see of either store only with readers kept out,
// one state of the catalogue is what every call within a OneState answers from.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "names/fingerprint.h"
#include "platform/kernel/wintypes.h"
#include "store/FCP.h"
#include "store/picture_keys.h"
#include "store/store_status.h"

namespace fullcat {

// What a call did or found, and the failures it met on the way (none: it went as it should).
template <class Result>
struct Answer {
  Result result{};
  StoreStatuses status;
};

// Opens the companion store of the catalogue that Fcpopen opened in homedir, creating it when
// access is Write and it is missing. A store that cannot be used fails, with its path and what is
// wrong (CompanionUnusableText; the 8.3 catalogue is untouched and still usable through FCP.h).
// Call after Fcpopen succeeded; Close before Fcpquit.
// After a failure the calls below still answer for the 8.3 names, without fingerprints, and a
// call that needs the companion store for a full name fails with that status again. A catalogue
// opened for reading whose folder has no companion store is an old catalogue of 8.3 names only:
// ok. An opening for writing drops the fingerprints that a crash left without their records.
StoreStatus Open(std::string_view homedir, FcpAccess access);
void Close();
bool IsOpen();  // Open succeeded, and Close has not been called since

// One catalogued entry as the dialogs and the CLI show it.
struct Entry {
  std::string name;       // as catalogued: an 8.3 name as stored ("PHOTO.JPG", "PHOTO"); a full
                          // name in the spelling it was added with ("Beach day 15.png")
  std::string base;       // 8.3: picid; full: up to the last "."
  std::string extension;  // 8.3: ext (at most 3); full: after the last ".", whole
  bool full = false;
  std::string date;       // "MM/DD/YY"
  std::optional<names::Fingerprint> fingerprint;
  PictureKeys picture = {};
  // A further picture of the name (see the top): name is the file name it was added by
  // ("IMG_0001.CR2" beside the record IMG_0001.JPG).
  bool further = false;
};

// A name to add: a file name (one path component) and, when the file exists, its fingerprint.
struct NewEntry {
  std::string name;
  std::string date;  // "MM/DD/YY"
  std::optional<names::Fingerprint> fingerprint;
  PictureKeys picture = {};
};

enum class AddResult {
  Added,          // the name was not catalogued; now it is, with this picture
  AddedPicture,   // the name was catalogued for other pictures only: this one is added beside them
  Duplicate,      // the name is catalogued for this picture (by bytes or image data), or the file or
                  // the name's pictures have no content identity to tell them apart
  Invalid,        // not a name a file can have (names::NameProblem)
  Failed,         // the store failed: the answer's status says why
};

// Adds entries as one batch (further pictures go with the full names: staged until the 8.3 batch
// ends, when there are both): the 8.3 names through one batch of Fcpadd, the full names in one
// transaction of the companion store (staged until the 8.3 batch ends, when there are both: see
// above), and every fingerprint before the record it belongs to is counted. One result per entry,
// in order; a name given twice in entries is a Duplicate the second time for the same picture,
// and an AddedPicture for another. A failure fails every
// entry of the batch not yet durable: when the 8.3 batch is undone, its full names are too.
// Another program holding the catalogue beyond the lock wait fails every new entry (a busy
// status), and changes nothing. The status holds every failure met, in order: the companion
// store's as the batch's lookups met them (one that it may not be written, once), then the 8.3
// batch's.
Answer<std::vector<AddResult>> Add(std::span<const NewEntry> entries);

// What the catalogue knows of a file: the verdict that add and check tell, the window and the
// CLI alike.
enum class CheckResult {
  Present,  // a picture under this name is the same picture (bytes or image data), or the file or
            // the name's pictures have no content identity to tell them apart
  Absent,   // neither the name nor the picture in any form is catalogued
  Changed,  // the name is catalogued, for other pictures only, and none of them looks like this one
  Copy,     // the same picture (bytes or image data) is catalogued, under `other`
  Similar,  // a catalogued picture looks the same (a recompression, a resize, a conversion, a
            // turn): `other`
  Failed,   // the store failed, in either store, while it looked: status says why
};
struct CheckAnswer {
  CheckResult result = CheckResult::Absent;
  std::string other;  // Copy, Similar: the catalogued name of that picture (for Copy the first
                      // by key when several hold it, 8.3 names before full names; for Similar
                      // the nearest); for a further picture of an 8.3 name, its file name
  std::string taken = {};  // when the catalogued picture that the verdict is about was taken, when
                      // known: "YYYY-MM-DDTHH:MM:SS"
  // Present, Changed: the catalogued entry (a full name in the spelling it was first added with).
  std::optional<Entry> entry = {};
  // Copy, Similar: the catalogued entry that holds the picture named by other (for a further
  // picture, its name's own entry; a full name in the spelling it was first added with), as the
  // check found it, so that the caller can show its name without asking for it again.
  std::optional<Entry> other_entry = {};
  StoreStatuses status = {};
};
// What a file checked is: its fingerprint, its picture keys, and for a look-alike query its
// perceptual fingerprint in its four turns.
struct CheckedFile {
  std::optional<names::Fingerprint> fingerprint;
  PictureKeys picture = {};
  std::optional<LookalikeQuery> lookalike;
  // For a caller that asks about many pictures: the catalogued looks within kLookalikeBits of a
  // turn of lookalike, as its own index of LooksOfCatalogue found them. The look-alikes are then
  // read by those looks alone, not looked for in the store's indexes.
  const std::vector<std::uint64_t>* nearby_looks = nullptr;
};
// Every perceptual fingerprint of the catalogue's pictures, for a caller that makes an index of
// them (pictures/lookalike_index.h) to ask about many pictures at once. Each costs the store about
// a microsecond to give, where a look-alike query of its indexes costs milliseconds.
StoreStatuses LooksOfCatalogue(std::vector<std::uint64_t>* looks);
// For a caller about to ask about many pictures: makes the catalogue's index of looks kept as a
// file when none covers the catalogue as it stands, so that Check answers its look-alike
// questions from it. False when there is none (no companion store, or it cannot be made):
// LooksOfCatalogue is then the way. Quiet.
bool LooksKeptApart();
// Same bytes are the same size and hash; the modification time is kept but not compared, since
// a copy gets a time of its own. A name that no file can have is Absent. Any failure met makes
// the verdict Failed, whatever was found before it: a record that could not be read is not one
// that is not there.
CheckAnswer Check(std::string_view name, const CheckedFile& file);
// The same for a file known by its fingerprint alone.
CheckAnswer Check(std::string_view name, const std::optional<names::Fingerprint>& fingerprint);

// How a name given to a lookup or a listing is read.
enum class Asked {
  Key,   // as a key of the 8.3 table, as it stands: what the key rule made of a typed text, or a
         // picid that a listing gave; the table is asked it as Fcpget and Fcplist are
  Name,  // as a name, by its key (names/catalogue_name.h); a text that no file can have is folded
};

// Whether a full name asked for without an extension dot is found by an entry of that name with
// an extension, as an 8.3 name finds its record whatever its extension.
enum class Match { Whole, OrWithAnExtension };

// What a lookup found: the entry, or nothing, and the failures met; after a failure an 8.3 name's
// record is still given, without the fingerprint that could not be read.
struct Found {
  std::optional<Entry> entry;
  StoreStatuses status;
  bool failed() const { return status.failed(); }
};

// The lookup of a name: the one that Search's "was found", Info, tavrolin-cli info and check ask.
// A key finds the record of that picid as Fcpget does ("BADREC" the first damaged record, with the
// name that made it bad). A name finds its entry by its whole key; with Match::OrWithAnExtension a
// full name typed without an extension dot that no entry has finds the first entry in catalogue
// order of that name with one ("IMG_1" finds IMG_1.jpg before IMG_1.png). Adds, checks and
// deletions match whole: a file without an extension is another file than one with it.
Found LookUpName(std::string_view name, Asked how, Match match);

// LookUpName of a name matched whole: no entry when it is not catalogued.
// The name is taken whole, never cut: "ABCDEFGHIJ" finds nothing when only "ABCDEFGH" is catalogued.
Found Find(std::string_view name);

// Every picture of the catalogued name that Find gives: that entry first, then its further
// pictures in key order. The entry alone when its further pictures could not be read.
Answer<std::vector<Entry>> Pictures(const Entry& entry);

// What a listing gives of an 8.3 entry.
enum class ListDetail {
  Names,    // its picid as the table holds it, in name and base, and nothing else: no record is
            // read but where a full name of the same base decides the order
  Records,  // with its record and fingerprint: the record that the table holds under its picid,
            // found by that key as Fcpget finds it, and base still the table's picid, so that a
            // damaged record is BADREC as the table lists it
};

// The one listing of the catalogue: the match lists of the dialogs, tavrolin-cli list and the
// pages of an export. At most count entries, the 8.3 table's and the full names merged in
// catalogue order (by key, names/catalogue_name.h: an 8.3 entry by its record's picid and ext),
// from the first that sorts at or after start. The 8.3 names come as the table lists them (a picid that it holds more than once,
// as every damaged record is BADREC, once for each), through slots when the caller gives a block
// of at least count (the dialogs' match block), so that a catalogue of 8.3 names only is asked
// exactly one Fcplist of count from the key, as it always was. A full name shows as catalogued.
// A failure of the full names is told, and the 8.3 names are listed alone.
Answer<std::vector<Entry>> List(std::string_view start, Asked how, int count, ListDetail detail,
                                std::span<tabform> slots = {});

// The listing that goes on after a listed entry (More, and the pages of list and of an export
// after the first):
// List from the entry's own name (an 8.3 entry's picid as a key, a full one's name), past what
// stands before the entry there (full names of its base whose extension sorts before its record's,
// listed before it already) and past copies of it (1 for the last row shown; more where the table
// holds one name several times, as BADREC, and so many of them were shown). At most count.
Answer<std::vector<Entry>> ListAfter(const Entry& last, int copies, int count, ListDetail detail,
                                     std::span<tabform> slots = {});

enum class DeleteResult {
  Deleted,
  NotCatalogued,
  // DeletePicture only: the picture is the record of an 8.3 name that has further pictures,
  // which only the deletion of the whole name removes (the record says the name, and a program
  // that knows only compfile.dat would lose it); nothing changed
  KeptAsRecord,
  Failed,  // the store failed: the answer's status says why
};
// Deletes names with every picture of each, each as FcpdelMany or its companion counterpart
// would. Full and 8.3 names go together or stay together: a failed 8.3 pass keeps the full names
// too. A name whose lookup failed is Failed, never NotCatalogued.
Answer<std::vector<DeleteResult>> Delete(std::span<const std::string_view> names);

// Deletes the one picture of name whose bytes have this hash. NotCatalogued when the name has no
// such picture. The name itself goes when it was its only picture; a full name's first picture
// that has further ones gives way to the first of them (KeptAsRecord for an 8.3 name's).
Answer<DeleteResult> DeletePicture(std::string_view name, const names::ContentHash& hash);

// Entries of both kinds; -1, failed, when the full names cannot be counted.
Answer<std::int64_t> CountEntries();

// Whether any full name is catalogued: a read of one row, where Count may have to count them all
// (in a store last changed by an earlier build). True also when the store cannot tell (a damaged
// page), so that the caller goes on to the listing of both kinds, which reports the failure,
// rather than answering from the 8.3 names alone as if there were no full names.
bool HasFullNames();

// While one lives, the calls above answer from one state of the catalogue: the lock to read the
// 8.3 store is held, so that a listing of many pages shows no batch in part, and no name twice
// or out of order. Meanwhile writers that would move 8.3 records or change full names wait (up
// to their lock wait); adds of 8.3 names alone go on, unseen by this state. Hold one for one
// command, not longer.
// status: how taking the lock went. When it failed (another program held the catalogue past the
// wait, busy) the calls within take it each on their own, and each tells its own failure.
class OneState {
 public:
  explicit OneState(HWND = 0);
  ~OneState();
  OneState(const OneState&) = delete;
  OneState& operator=(const OneState&) = delete;
  const StoreStatus& status() const { return status_; }

 private:
  StoreStatus status_;
};

// While one lives, the lookups within it (Check, Find) are one read: the lock to read the 8.3
// store and the look at whether the catalogue is current are taken once, as in a OneState, and
// the companion store's read transaction is begun once, not once for each name. A writer that
// comes waits until it goes: hold one for a slice of a batch (a thousand names, some tens of
// milliseconds), and take a new one for the next slice.
// status: as OneState's.
class OneRead {
 public:
  explicit OneRead(HWND = 0);
  ~OneRead();
  OneRead(const OneRead&) = delete;
  OneRead& operator=(const OneRead&) = delete;
  const StoreStatus& status() const { return status_; }

 private:
  StoreStatus status_;
};

// The window's calls (full_catalogue_shown.cpp): each makes the call above of the same name, shows
// the failures it met (ShowStatus, one message each, owned by hwnd) and answers as the dialogs
// have always been answered.
int Open(HWND hwnd, LPCSTR homedir, FcpAccess access = FcpAccess::Write);  // 0, or 1 after the message
std::vector<AddResult> Add(HWND hwnd, std::span<const NewEntry> entries);
CheckAnswer Check(HWND hwnd, std::string_view name, const CheckedFile& file);
CheckAnswer Check(HWND hwnd, std::string_view name, const std::optional<names::Fingerprint>& fingerprint);
Found LookUpName(HWND hwnd, std::string_view name, Asked how, Match match);
std::optional<Entry> Find(HWND hwnd, std::string_view name);
std::vector<Entry> Pictures(HWND hwnd, const Entry& entry);
std::vector<Entry> List(HWND hwnd, std::string_view start, Asked how, int count, ListDetail detail,
                        std::span<tabform> slots = {});
std::vector<Entry> ListAfter(HWND hwnd, const Entry& last, int copies, int count, ListDetail detail,
                             std::span<tabform> slots = {});
std::vector<DeleteResult> Delete(HWND hwnd, std::span<const std::string_view> names);
DeleteResult DeletePicture(HWND hwnd, std::string_view name, const names::ContentHash& hash);
std::int64_t Count();  // -1 after the message (owned by no window)

}  // namespace fullcat
