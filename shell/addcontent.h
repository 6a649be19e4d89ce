#pragma once
// What an add does with a file by what reading it found: one policy for the Add Files dialog and
// for tavrolin-cli's add. A name with no regular file behind it is added by its name alone, as it
// always was (the catalogue holds names, and the picture may be gone from the card already); a
// file that was read is added with its fingerprint; a file that is there but cannot be read, or
// that will not hold still while it is read, is not added at all, with the reason: added by its
// name it would stand in the catalogue without the content that tells a copy from another picture,
// and a camera still writing it would be catalogued half written. A copy (a new name for content
// that is catalogued already, or that an earlier file of the batch brings) is added under its own
// name, and told as a copy of the other: the catalogue holds names, and a later look for this one
// must find it. No Qt.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/picture_identity.h"
#include "store/picture_keys.h"
#include "platform/kernel/wintypes.h"
#include "store/full_catalogue.h"

enum class ContentState {
  NameOnly,    // no regular file there: the name is all there is
  Known,       // fingerprint holds the file's
  Unreadable,  // a regular file that could not be read: error holds why
  Changing,    // the file changed while it was read, twice running (a camera still writing it)
};

struct FileContent {
  ContentState state = ContentState::NameOnly;
  std::optional<names::Fingerprint> fingerprint;  // Known only
  int error = 0;                                  // Unreadable only: an errno
  // Known pictures only: what the catalogue keeps of the picture, and its four turns for a
  // look-alike query (when it could be decoded). An empty file has neither.
  fullcat::PictureKeys picture;
  std::optional<fullcat::LookalikeQuery> lookalike;
  // When the reading was asked for thumbnails, Known files only: the thumbnail (a JPEG's bytes)
  // made from the same decode as the picture keys, and so of exactly these bytes; empty for a
  // file that is no picture or could not be decoded. Nothing when the reading made none.
  std::optional<std::vector<std::uint8_t>> thumbnail;
};

// What one reading of a file found. A file gone, or swapped for something that is not a file,
// between the look and the read is as if it had never been there: NameOnly.
FileContent ContentOfReading(const names::FingerprintResult& reading);

// What the readings of the file at path found: the first reading's, and for a file that changed
// under the reader, a second reading's, so that a copy that was just finishing is read whole.
FileContent SettledContent(const names::FingerprintResult& first, const std::string& path);

// The same for a reading that also identified the picture (pictures/picture_identity.h): a file
// that changed under the reader is read and identified once more, with the options of the first
// reading (its thumbnail too, when that one was asked for one).
FileContent SettledPicture(const pictures::PictureFileResult& first, const std::string& path,
                           const pictures::IdentifyOptions& options = {});

// Whether an add takes the file: by its name alone or with its fingerprint, but never a file that
// could not be read (Unreadable, Changing), which is skipped with UnreadableReason.
bool AddTakes(const FileContent& content);

// Why a file could not be read: "cannot read: Permission denied", or "changed while read" for a
// file that would not hold still.
std::string UnreadableReason(const FileContent& content);

// What became of a file that an add handed to the catalogue.
enum class AddVerdict {
  Added,         // catalogued now
  AddedPicture,  // its name was catalogued for other pictures only: catalogued now beside them
  Copy,          // catalogued now under its own name; the same picture was there already, as other
  Similar,       // catalogued now under its own name; a catalogued picture, other, looks the same
  Duplicate,     // catalogued already: this picture under this name, or nothing tells them apart
  LeftOut,       // not catalogued (AddOptions::lookalikes is LeaveOut): a catalogued picture, other,
                 // looks the same
  Invalid,       // not a name a file can have
  Failed,        // the store failed: the batch's status says why
};

struct AddAnswer {
  AddVerdict verdict = AddVerdict::Failed;
  // Duplicate, AddedPicture (and a Copy or Similar that is a further picture of its name): the
  // entry the name is catalogued as, when known (a full name in the spelling it was first added
  // with, whoever added it).
  std::optional<fullcat::Entry> catalogued;
  std::string other;       // Copy, Similar, LeftOut: the catalogued name of that picture, or the
                           // name of the earlier file of the batch that brought it
  // Copy, Similar, LeftOut: the catalogued entry that holds that picture, as the catalogue found
  // it (fullcat::CheckAnswer::other_entry), or the entry that the earlier file's name stands
  // catalogued as after the batch; so that the other is shown by its name with no lookup after.
  std::optional<fullcat::Entry> other_entry = {};
};

// What an add does with a picture that looks like one catalogued before the batch under another
// name (a look-alike of an earlier file of the same batch is always added: nothing before it
// looked like it).
enum class LookalikeRule {
  Add,       // catalogued under its own name, and told Similar
  LeaveOut,  // not catalogued, and told LeftOut, so that the user can look at the two first
};

struct AddOptions {
  LookalikeRule lookalikes = LookalikeRule::Add;
};

// Gets a look-alike question ready before the catalogue is asked it (a command that asks many
// points it at the looks its own index found near it).
using PrepareQuestion = std::function<void(fullcat::CheckedFile&)>;

// Adds entries as one batch (fullcat::Add) and answers for each, in order. What the catalogue held
// of a file with a fingerprint or a full name is asked before the add (with the look-alike
// question of each entry that has one: lookalikes, by entry, or none), a slice of names to one
// read, and never looked up again after it. A picture that an earlier file of the batch brings
// under another name is a copy of that file by its bytes or its image data, and a look-alike of it
// by its looks. An entry left out by options is no part of the batch: an entry after it is told as
// if it had not been there. The status holds every failure met, the lookups' first and then the
// add's.
fullcat::Answer<std::vector<AddAnswer>> AddToCatalogue(std::span<const fullcat::NewEntry> entries,
                                                       std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes = {},
                                                       const PrepareQuestion& prepare = {}, AddOptions options = {});
// The same for the window: shows those failures (ShowStatus), owned by hwnd.
std::vector<AddAnswer> AddToCatalogue(HWND hwnd, std::span<const fullcat::NewEntry> entries,
                                      std::span<const std::optional<fullcat::LookalikeQuery>> lookalikes = {},
                                      const PrepareQuestion& prepare = {}, AddOptions options = {});
