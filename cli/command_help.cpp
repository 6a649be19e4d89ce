#include "cli/command_help.h"

const char* const kOverviewHelp = R"(Output: one line for each file or name, its fields separated by tabs.
  add         added NAME PATH | duplicate NAME PATH | conflict NAME PATH
              | skipped NAME REASON PATH | failed NAME PATH
  check       present NAME PATH | absent NAME PATH | changed NAME PATH
              | copy NAME OTHER PATH | failed NAME PATH
  check --new PATH (only the files that are not present: absent, changed or copy;
              with --json the whole object of each)
  info        NAME EXT DATE (SIZE HASH after them when the file was there to read)
  list        NAME           (--long: as info)
  delete      deleted NAME | not found NAME | failed NAME
  resequence  resequenced COUNT (the number of entries, as count gives it)
  count       COUNT
  import      imported NAME DEST PATH | renamed NAME DEST PATH | kept NAME DEST PATH
              | conflict NAME DEST PATH | present NAME PATH | copy NAME OTHER PATH
              | skipped NAME REASON PATH | failed NAME PATH (import --help tells more)
  export      the catalogue as JSON Lines (-o FILE: exported COUNT FILE)
  restore     restored NAME | duplicate NAME | conflict NAME | failed NAME
PATH is the file as given, or as found under a folder given with -r; it is always
the last field. "-" as a FILE reads paths from standard input, one a line (or
ended by NUL bytes with -0, as find -print0 writes them).

Escaping: in every field a backslash is written \\, a tab \t, a newline \n, a
carriage return \r, and any other byte below 32 and byte 127 as \xHH; all other
bytes, UTF-8 letters and blanks included, are written as they are (printf '%b'
reads a field back; fields are split at tabs only, so a blank is part of a name).
With -0 each line ends with a NUL byte instead of a newline and PATH is written
raw, byte for byte; with --json each line is a JSON object
({"outcome":"absent","name":"MOON","path":"moon.gif"}, check --new too), in which
a date is YYYY-MM-DD and a byte that is not UTF-8 is written \udcHH. With -q
nothing is written: the exit code tells.

NAME is the catalogue name, from the last path component of FILE; nothing is
ever cut. A name of 1 to 8 letters, digits or _ - ! # $ % & ' ( ) @ ^ ` { } ~,
with at most one "." and an extension of the same, is an 8.3 name: NAME is its
upper case up to the ".", as the window program stores it (the extension keeps 3
characters). Every other name (longer, blanks, accents, several dots) is a full
name, catalogued and written whole as it was first added; case never counts
(café.jpg and CAFÉ.JPG are one name). add records the size and a content hash
of every file that exists; check compares a file with the entry of its name and
with every file catalogued: "changed" is a different picture under a catalogued
name, "copy" a catalogued picture under another name (OTHER). A name catalogued
without a hash (FILE did not exist) is present by its name.
FILE need not exist. info NAME, list FROM and delete NAME take a name as typed:
an 8.3 name by its part before the "." (the Search dialog's rule), any other name
whole. The date is today's local date, or --date MM/DD/YY (a real month and day;
29 February in years divisible by 4).

Folders: add and check take the regular files under a folder with -r, in name
order, leaving out names that start with "." (unless --hidden) and folders
reached through a symbolic link (unless -L). A folder without -r is an error.
--exclude GLOB leaves out the files whose name matches it (fnmatch), and with -r
the folders under the one given; a GLOB with "/" is matched against the path
below the folder given with -r, or against PATH as given.

The catalogue is the configured home directory (homedir of TAVROLIN.INI in
$XDG_CONFIG_HOME/tavrolin, default C:\tavro, that is ~/tavro), or --home DIR.
check, info, list and count only read it. The store's messages are written to
standard error as "TavroLin: <text>", each once per command. On a terminal, a
command that runs over a second shows on standard error how far it has got, in
files and (add, check) bytes: "1,234 of 5,000 files, 2.1 of 9.8 GB, 85.3 MB/s".

Exit codes: 0 done; 1 a name absent, changed, a copy, not found or not
catalogued, or (add) a file skipped or a conflict, or (restore) a conflict; 2 the
catalogue cannot be opened (missing folder, in use by another program beyond
--wait, a damaged store of full names) or the store reported a failure, or a
folder, standard input or (check) a file's bytes could not be read, or (restore)
the export is bad, or the output could not be written (a command that changes
the catalogue still goes on to its end); 64 wrong arguments.

Example: copy the pictures of a card that are not catalogued yet:
  tavrolin-cli check --new -r -0 /media/card | xargs -0 cp -t ~/incoming

Run tavrolin-cli COMMAND --help for one command's options and output.)";

const char* const kAddHelp = R"(Output: one line for each file, its fields separated by tabs, PATH last:
  added NAME PATH        catalogued now, with the file's size and hash
  duplicate NAME PATH    catalogued already for this file, or without a hash
  conflict NAME PATH     NAME is catalogued for a different file; nothing changes
  skipped NAME REASON PATH  "empty name", "name over 255 bytes", "not a file
                         name", "cannot read: REASON", "changed while read"
  failed NAME PATH       the store reported a failure (its message says which)
The lines of a batch of 250,000 names are written once the batch is on disk.
Each picture added leaves a thumbnail of about 4 KB in compthmb.db beside the
catalogue (--no-thumbnails: none, for a large archive).
FILE need not exist: its name alone is catalogued then. "-" reads paths from
standard input, one a line (ended by NUL bytes with -0).

Exit codes: 0 every file added or a duplicate; 1 a file skipped or a conflict;
2 the store reported a failure, a folder or standard input could not be read, or
the output could not be written (every change is made all the same); 64 wrong
arguments.

Example: catalogue a card, leaving out the camera's thumbnails:
  tavrolin-cli add -r --exclude '*.THM' /media/card
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kCheckHelp = R"(Output: one line for each file, its fields separated by tabs, PATH last:
  present NAME PATH      the same file under its name (or its name, without a hash)
  absent NAME PATH       neither the name nor the picture is catalogued
  changed NAME PATH      a different picture under a catalogued name
  copy NAME OTHER PATH   a catalogued picture under another name, OTHER
  failed NAME PATH       the file's bytes could not be read (why: standard error)
--new writes only PATH, for each file that is absent, changed or a copy; with
--json it writes the whole object of those files; with -q nothing, and the exit
code alone says whether there is anything new. check changes nothing.

Exit codes: 0 every file present; 1 some file absent, changed or a copy; 2 a
file, a folder or standard input could not be read, the store reported a
failure, or the output could not be written; 64 wrong arguments.

Example: copy the pictures of a card that are not catalogued yet:
  tavrolin-cli check --new -r -0 /media/card | xargs -0 cp -t ~/incoming
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kInfoHelp = R"(Output: NAME EXT DATE, and SIZE HASH after them when the file was there to read
when it was added, separated by tabs. DATE is MM/DD/YY (YYYY-MM-DD with --json),
SIZE in bytes, HASH the 32 hex digits of the file's XXH3-128 hash.
NAME is taken as typed: an 8.3 name by its part before the "." (sunset for
SUNSET.GIF), any other name whole. --thumbnail FILE writes the entry's stored
thumbnail, a JPEG, to FILE (exit code 1 when it has none).

Exit codes: 0 catalogued; 1 not catalogued; 2 the store reported a failure or the
output could not be written; 64 wrong arguments.

Example:
  tavrolin-cli info "Beach day 15.png"
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kListHelp = R"(Output: one line for each entry from FROM on, in catalogue order (by name without
regard to case, 8.3 and full names together): NAME, or with --long as info
writes it, NAME EXT DATE [SIZE HASH].

Exit codes: 0 listed; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.

Example: the first 16 names from SUN on:
  tavrolin-cli list -n 16 SUN
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kDeleteHelp = R"(Output: one line for each NAME, separated by tabs:
  deleted NAME           gone, with its record and fingerprint (NAME as catalogued)
  not found NAME         no such entry
  failed NAME            the store reported a failure (its message says which)
A NAME is taken as info takes it, never cut. The lines of a pass of 10,000 names
are written once the pass is on disk.

Exit codes: 0 every name deleted; 1 a name not found; 2 the store reported a
failure or the output could not be written (every change is made all the
same); 64 wrong arguments.

Example:
  tavrolin-cli delete SUNSET "IMG_20230103_215292.jpg"
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kResequenceHelp = R"(Output: resequenced COUNT, COUNT the number of entries as count gives it.
Only the data file of the 8.3 names is rewritten; no entry changes.

Exit codes: 0 done; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kCountHelp = R"(Output: COUNT, the number of entries, 8.3 and full names together.

Exit codes: 0 done; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kExportHelp = R"(Output: the whole catalogue as JSON Lines, one object a line, in catalogue order:
  {"tavrolin_export":1}      first: the format's version
  {"kind":"8.3","name":"SUNSET","ext":"GIF","stored_date":"12/25/26",
   "date":"2026-12-25","size":1234,"mtime_ns":1766620800123456789,
   "hash":"<32 hex digits>"}  one for each entry
  {"tavrolin_export_end":true}   last: the export is whole
kind is "8.3" (NAME and ext as the record stores them) or "full" (the name whole,
as catalogued; ext the part after its last "."). stored_date is the record's
date, date the same day as YYYY-MM-DD; size, mtime_ns and hash are the file's
fingerprint, there when the file was there to read when it was added. Strings
are escaped as --json escapes them (a byte that is not UTF-8 as \udcHH). A
reader passes over members it does not know: later versions of the tool add
fields to the same format 1.
With -o FILE the lines go to a temporary file beside FILE, which takes FILE's
name once it is whole and flushed: a stopped export never leaves half an export
under that name. The record then is exported COUNT FILE. --json, -0 and -q shape
only that record, never the export itself.
An export during which another program added or deleted entries is not ended
(restore refuses it): run it again.

Exit codes: 0 done; 1 an entry's record is damaged (a date that is no day, a name
no file can have): it is exported as stored, named on standard error, and restore
refuses its line until it is mended; 2 the store reported a failure, the
catalogue changed during the export, or the output could not be written; 64
wrong arguments.

Example: keep a copy of the catalogue, and read it back on another machine:
  tavrolin-cli export -o ~/catalogue.jsonl
  tavrolin-cli restore ~/catalogue.jsonl
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

const char* const kRestoreHelp = R"(Output: one line for each entry of FILE (an export), in its order, tab-separated:
  restored NAME          added now, with the date and fingerprint of the export
  duplicate NAME         catalogued already (the same file, or one of the two has
                         no fingerprint): the catalogued entry is left as it is
  conflict NAME          catalogued with another fingerprint: left as it is
  failed NAME            the store reported a failure (its message says which)
FILE is checked whole before anything is added: every bad line (not JSON, another
format version, a missing or wrong member, a name no file can have, a date that
is no day, a hash that is not 32 hex digits, an export cut short) is named on
standard error as "tavrolin-cli: FILE:LINE: what is wrong", and then nothing is
added. The entries go in batches of 10,000, whose lines are written once the
batch is on disk; a second restore of the same file restores nothing. "-" reads
the export from standard input.

Exit codes: 0 every entry restored or a duplicate; 1 a conflict; 2 a bad or
unreadable FILE (nothing added), the store reported a failure, or the output
could not be written; 64 wrong arguments.

Example: move a catalogue to another machine:
  tavrolin-cli export -o catalogue.jsonl          (on the old one)
  tavrolin-cli restore catalogue.jsonl            (on the new one)
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";
