#pragma once
// The catalogue store: one 30-byte record per catalogued file in "compfile.dat", their count in
// "compfile.idx", and a sorted table of every name that answers each question about the catalogue
// without reading the records, except the one record concerned. Writers keep the table on disk
// beside the catalogue ("compfile.tbl" and "compfile.tbd"), so that an opening maps it instead of
// building it; neither file is needed, and one that does not match the catalogue is passed over.
//
// These calls are the window's face of one Catalogue (catalogue.h), the program's own: each does
// what the Catalogue does and shows what its status says, one coded message owned by hwnd, then
// returns its failure result; callers show nothing more. One thread calls the store, one
// operation at a time.
// Every program that works on a catalogue locks its folder for the length of one operation (a
// batch of adds: from its first add to its last), shared to read, exclusively to write, so that
// readers and writers of several programs take turns; before each operation the store checks
// whether another program changed the files, and builds its table again if so.
//
// Names are ordered by lstrcmp (bytes as unsigned characters), and a key matches an entry of the
// same name. A key is read up to its terminator; one of more than 8 characters matches nothing.
// Every operation leaves the table's memory unlocked when it returns.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/wintypes.h"

#include "store/detail/recform.h"

// Opens the catalogue in homedir (a DOS or host path), creating missing files, and maps the name
// table from its file, or loads and sorts it from the records. A record whose picid is empty or unterminated is entered as "BADREC".
// Returns 0, or 1 when opening failed, after one message; a failed opening holds nothing.
// Failures: the data file cannot be opened (5); the index file cannot be opened or read, or its
// count cannot be trusted: missing or shorter than 4 bytes while the data file holds anything but
// nothing or the one slot of zero bytes a new data file gets, negative, or more records than the
// data file holds (10); the data file cannot be read (12); no memory for the table (15). A failed
// opening creates no index file and writes nothing to either file. A new catalogue's missing or
// short index file is written as the 4 bytes of a count of 0. Another program holding the catalogue's lock file
// "compfile.lck" gets a fixed text naming homedir, and nothing is changed.
// REQUIRES: the store is closed.
//
// access says what the caller will do (FcpAccess, recform.h); Write by default.
int Fcpopen(HWND hwnd, LPCSTR homedir, FcpAccess access = FcpAccess::Write);

// How long an operation waits for another program that holds the catalogue's lock before it gives
// up with a message that names the holder, in milliseconds (0: not at all). Default 5,000.
void FcpSetLockWait(int milliseconds);
int FcpLockWait();

// Holds the catalogue's lock across the operations that follow, until FcpRelease: to read
// (shared), so that they all answer from one state of the catalogue, or to write (exclusively),
// so that no other program changes it in between. Meanwhile other programs wait: a writer that
// would move records for a hold to read, every other for a hold to write. Returns 0, or 1 after
// the message (the lock is not held then). A hold to read that meets a change another program
// left half done settles it under the lock to write, and holds that instead. Holds nest: each
// FcpHold that returned 0 is ended by one FcpRelease, and a hold to read inside one to write
// serves under it.
int FcpHold(HWND hwnd, FcpAccess access);
void FcpRelease();

// With a hold to write: keeps every reader out from now until FcpLetReadersIn (or FcpRelease),
// so that a change that ends with a batch of adds or a delete, and whatever the caller does
// after it before letting readers in, is seen by readers all at once. Waits for the readers that
// are reading, up to the lock wait. Returns 0, or 1 after the message.
int FcpKeepReadersOut(HWND hwnd);
void FcpLetReadersIn();

// Brings the table up to date with what other programs changed, as every operation does before
// it begins, but quietly and without waiting: for a window that shows the number of entries when
// it comes to the front. Returns 0, or 1 when the catalogue could not be looked at just now (the
// table is then as it was, or is built again at the next operation).
int FcpRefresh();

// Whether the last call that failed, failed only because another program held the catalogue's
// lock for longer than the wait: the catalogue is busy, not broken, and the message said so.
bool FcpBusy();

// The number of records in the catalogue; 0 while the store is closed.
std::int32_t Fcpcount();

// Makes durable what an unfinished batch wrote, frees the table, closes the files and gives up the
// lock: whatever is still held, and nothing twice. Calling it on a closed store does nothing.
void Fcpquit();

// Looks up filerec->picid. Returns 0 and reads the whole stored record into filerec when found;
// 1 when not found and some name sorts after it; 2 when it sorts after every name; -1 when the
// catalogue is empty. When the record cannot be read, shows message 12 and returns 1.
// filerec is unchanged unless the result is 0.
int Fcpget(HWND hwnd, recform* filerec);

// Copies the names from the first that matches or sorts after startrec (a terminated name) into the
// first slots of outrec, at most count of them, in sorted order. Returns how many were copied.
int Fcplist(HWND hwnd, LPCSTR startrec, tabform* outrec, int count);

// Rewrites the stored record of filerec->picid with all 30 bytes of filerec.
// Returns 0, or 1 when the name is not in the catalogue, or after message 11 when the write failed.
int Fcpchg(HWND hwnd, const recform* filerec);

// Adds filerec unless its name is present, the batch's own earlier adds included. more is the
// number of adds still to come in the same batch. The first add of a batch (more > 0) makes the
// table room for more + 1 entries at once, when it can, and takes memory to hold the batch's
// records: they then go into their slots (the same ones that single adds would fill) in one write
// per block of 32,768 records (about a megabyte), the last block at the
// batch's end; without that memory each add writes its own record. When more is 0 or less the
// batch ends: the table is sorted, the records still held are written, the data file is flushed,
// and then the count is written and flushed, so that the count on disk never covers a record that
// is not on disk, whatever order a disk keeps unflushed writes in. A single add is a batch of one
// and writes its record at once. Until its batch has ended an add is not durable: callers report
// adds after that.
// Returns 0 added, 1 already present, 2 failed (message shown; nothing of this add is counted).
// Failures, for the first record of an empty catalogue and for later ones: positioning the data
// file (2, 14); writing the record (11, 14); enlarging the table (16); at the batch's end,
// flushing the data file (11), writing or flushing the count (1). A batch whose end fails is
// undone as a whole: every add of it, whatever it returned, leaves the table, and Fcpcount() is
// back to what it was before the batch. The batch's last add then gives 2 after the message
// (one message per call: a last add that failed on its own shows only its own). A held block's
// write fails as the record's own write did (2 or 11 when it starts at slot 0, 14 otherwise):
// at the batch's end, that is the end's failure; in the middle of the batch, the add whose record
// filled the block gives 2 after the message, the batch's adds so far leave the table at once,
// and its end fails again with the same message, undoing the rest. Another operation that ends
// the batch (a delete or a resequence) shows 11 for it; Fcpget and Fcpchg find and change held
// records in memory.
int Fcpadd(HWND hwnd, const recform* filerec, int more);

// How many records the last batch of Fcpadd that ended made durable: its adds that returned 0, or
// none when it was undone. Callers count a batch's adds with it, not with Fcpcount(), which also moves with
// what other programs added before the batch took the lock.
std::int32_t FcpBatchAdded();

// Deletes the name picid (a terminated name) and its record, closing up the data file, and flushes
// both files. The new contents of every slot that changes, and the record that goes, are written
// to the journal "compfile.jnl" and flushed with the folder before any record moves; the count on
// disk then decides whether a failure or crash at any moment is undone or finished (at once, or at
// the next opening). A batch left open is ended first. Returns 0 deleted, or 1 when the catalogue
// is empty, the name is absent, or the delete failed: reading, moving or flushing records (12, 11,
// 5), writing or flushing the count (1), memory (15), the lock, or the open batch's end (11, 1).
// After a failure every name still finds its own record, or the store builds its table from the
// files again before it answers.
int Fcpdel(HWND hwnd, LPCSTR picid);

// Deletes names, each as Fcpdel would in that order, in one pass over the data file: every gap
// closes up at once, and both files end exactly as the single deletes would leave them, the slots
// behind the new count included (each holding what the single delete that freed it left there).
// A name is read up to its end or a terminator; of equal names in the catalogue the first goes,
// and a name given again takes the next one. Through one journal, flushed with the folder before
// any record moves, a failure or a crash at any moment leaves all of the deletes done or none.
// A batch left open is ended first.
// Returns 0 when done (whether or not any name was found), or 1 after one message when nothing
// could be deleted: the lock, the open batch's end (11, 1), memory (15), reading, moving or
// flushing records (12, 11, 5), or writing or flushing the count (1). results, when given, gets
// one result per name: 0 deleted, 1 not in the catalogue (absent, more than 8 characters, or
// taken by the same name earlier in the list), 2 not deleted because the call failed.
// After a failure every name still finds its own record.
int FcpdelMany(HWND hwnd, std::span<const std::string_view> names, std::vector<int>* results);

// Rewrites the data file in the table's sorted order: the records go into the work file
// "compfile.tmp" in the catalogue's folder (made anew, never through a link), which is left holding
// them; once it is on disk the journal names it, and it is copied back over the data file in
// place, so that the data file keeps its inode, owner, mode and the slots behind the count. A
// failure or crash during the copy back is finished from the work file (at once, or at the next
// opening). A batch left open is ended first. Returns 1 when done, 0 when nothing was done: an
// empty catalogue, or a failure after its message (5 opening a file, 12 reading, 11 writing, 15
// memory, the lock, or the open batch's end: 11, 1).
// The table is built again from the files before any later use; callers still close the store
// with Fcpquit and open it again, as the Resequence dialog does.
int FcpSeq(HWND hwnd, LPCSTR homedir);
