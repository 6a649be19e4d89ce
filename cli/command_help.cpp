/*
 * Holds the help of the command-line tool as constant strings: one text for the tool as a whole
 * and one for each of several commands. Nothing is computed here, so every record word, field
 * order, batch size and exit code is a hand-written copy of what the commands do and has to be
 * changed together with them. The overview repeats in short form what the commands' own texts say
 * at length, so a changed record usually needs an edit in both. None of the strings ends in a
 * newline.
 */
#include "cli/command_help.h"

// A raw string, because the part on escaping shows backslash sequences that an ordinary literal
// would turn into real tabs and newlines; a closing parenthesis followed directly by a double
// quote would end it early. The text contains percent signs, so it must be written as data and
// never passed as a printf format. The naming rule in practice: IMG_0001.JPG has exactly 8
// characters before the dot and is an 8.3 name, while IMG_20230103_215292.jpg has 19 and is a full
// name. MOON.JPEG is an 8.3 name too, with its extension kept as 3 characters.
const char* const kOverviewHelp = R"(Output: one line for each file or name, its fields separated by tabs.
  add         added NAME PATH | changed NAME PATH | copy NAME OTHER PATH
              | similar NAME OTHER PATH | duplicate NAME PATH
              | skipped NAME REASON PATH | failed NAME PATH
  check       present NAME PATH | absent NAME PATH | changed NAME PATH
              | copy NAME OTHER PATH | similar NAME OTHER PATH | failed NAME PATH
  check --new PATH (only the files that are new: absent or changed; copies and
              look-alikes too with --with-copies; --json: each object)
  info        NAME EXT DATE (SIZE HASH after them when the file was there to read),
              a line for each picture of the name
  list        NAME           (--long: as info)
  delete      deleted NAME (a line for each picture) | not found NAME | failed NAME
              (--picture: also kept NAME)
  resequence  resequenced COUNT (the number of entries, as count gives it)
  count       COUNT
  import      imported NAME DEST PATH | renamed NAME DEST PATH | kept NAME DEST PATH
              | present NAME PATH | copy NAME OTHER PATH | similar NAME OTHER PATH
              | skipped NAME REASON PATH | failed NAME PATH (import --help tells more)
  export      the catalogue as JSON Lines (-o FILE: exported COUNT FILE)
  restore     restored NAME | duplicate NAME | failed NAME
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

Exit codes: 0 done; 1 a file new to the catalogue (check), a name not found or
not catalogued, or (add, import) a file skipped; 2 the
catalogue cannot be opened (missing folder, in use by another program beyond
--wait, a damaged store of full names) or the store reported a failure, or a
folder, standard input or (check) a file's bytes could not be read, or (restore)
the export is bad, or the output could not be written (a command that changes
the catalogue still goes on to its end); 64 wrong arguments.

Example: copy the pictures of a card that are not catalogued yet:
  tavrolin-cli check --new -r -0 /media/card | xargs -0 cp -t ~/incoming

Run tavrolin-cli COMMAND --help for one command's options and output.)";

// The words differ by what was already catalogued, not by whether something was added: changed,
// copy and similar all add the picture, and only duplicate, skipped and failed do not. That is why
// exit code 0 covers the first three. The batch size decides when output appears: 600,000 names
// are reported in three goes, of 250,000, 250,000 and 100,000. At about 4 KB each, the thumbnails
// of one full batch take about 1 GB, hence the option to leave them out. The GLOB in the example
// is quoted to keep the shell from expanding it.
const char* const kAddHelp = R"(Output: one line for each file, its fields separated by tabs, PATH last:
  added NAME PATH        a picture new to the catalogue: catalogued now, with its
                         fingerprints (size, hash, image data, look)
  changed NAME PATH      NAME is catalogued for other pictures: this one is
                         catalogued beside them (a RAW beside its JPEG, another
                         camera folder, a counter that started again)
  copy NAME OTHER PATH   catalogued now under NAME; the same picture (its bytes, or
                         its image data without metadata) is catalogued as OTHER
                         or came earlier in this add
  similar NAME OTHER PATH  catalogued now; a catalogued picture, OTHER, looks the
                         same (recompressed, resized, converted or turned)
  duplicate NAME PATH    this picture is catalogued under NAME already, or one of
                         the two has no content to tell (a name alone, an empty
                         file): nothing changes
  skipped NAME REASON PATH  "empty name", "name over 255 bytes", "not a file
                         name", "cannot read: REASON", "changed while read"
  failed NAME PATH       the store reported a failure (its message says which)
The lines of a batch of 250,000 names are written once the batch is on disk.
Each picture added leaves a thumbnail of about 4 KB in compthmb.db beside the
catalogue (--no-thumbnails: none, for a large archive).
FILE need not exist: its name alone is catalogued then. "-" reads paths from
standard input, one a line (ended by NUL bytes with -0).

Exit codes: 0 every file catalogued now or a duplicate; 1 a file skipped;
2 the store reported a failure, a folder or standard input could not be read, or
the output could not be written (every change is made all the same); 64 wrong
arguments.

Example: catalogue a card, leaving out the camera's thumbnails:
  tavrolin-cli add -r --exclude '*.THM' /media/card
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// The words are close to those of add but only report: absent is what add would call added, and a
// missing file, which add catalogues by name, is failed here. Exit code 1 is an answer, not an
// error, so a script that stops on any nonzero code needs to allow for it. In the line on code 0,
// "--with-copies absent" means that the option is not given: a card holding nothing but copies
// then ends with 0. The example needs -0 on both sides, because without it PATH is escaped and a
// name with a backslash would no longer name its file.
const char* const kCheckHelp = R"(Output: one line for each file, its fields separated by tabs, PATH last:
  present NAME PATH      a picture of NAME is this picture, by its bytes or by its
                         image data without metadata (a retag, a strip); or one
                         of the two has no content to tell (a name alone)
  absent NAME PATH       neither the name nor the picture in any form is catalogued
  changed NAME PATH      NAME is catalogued, for other pictures only
  copy NAME OTHER PATH   the same picture is catalogued under another name, OTHER
  similar NAME OTHER PATH  a catalogued picture, OTHER, looks the same: a
                         recompression, resize, conversion or turn of it
  failed NAME PATH       the file could not be read, or there is none (why:
                         standard error)
A FILE must exist: a path that names no file is failed. --name asks about names
alone: each FILE is then a name, and no file is read (check --name IMG_0001.JPG).
--new writes only PATH, for each file that is new: absent or changed. A copy or a
look-alike is archived in another form and left out, unless --with-copies is
given. With --json it writes the whole object of those files (with "taken", the
date the picture was taken, when it says); with -q nothing, and the exit code
alone says whether there is anything new. check changes nothing.

Exit codes: 0 nothing new (every file present, or with --with-copies absent
copies and look-alikes too); 1 some file new; 2 a file, a folder or standard
input could not be read, a path named no file, the store reported a failure, or
the output could not be written; 64 wrong arguments.

Example: copy the pictures of a card that are not catalogued yet:
  tavrolin-cli check --new -r -0 /media/card | xargs -0 cp -t ~/incoming
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// A line has three fields or five, since SIZE and HASH come together or not at all; a script has
// to count them before reading the fourth. A name with three pictures gives three lines. The 32
// hex digits are 128 bits, the same form that an export carries and that ReadFingerprint reads as
// two halves of 16. The date changes its form with --json: 12/25/26 becomes 2026-12-25. list
// --long borrows this layout, so a field added here belongs in that text too.
const char* const kInfoHelp = R"(Output: NAME EXT DATE, and SIZE HASH after them when the file was there to read
when it was added, separated by tabs: one line for each picture of the name, its
first first (with --json, "taken" too when the picture says when it was taken). DATE is MM/DD/YY (YYYY-MM-DD with --json),
SIZE in bytes, HASH the 32 hex digits of the file's XXH3-128 hash.
NAME is taken as typed: an 8.3 name by its part before the "." (sunset for
SUNSET.GIF), any other name whole. --thumbnail FILE writes the entry's stored
thumbnail, a JPEG, to FILE (exit code 1 when it has none).

Exit codes: 0 catalogued; 1 not catalogued; 2 the store reported a failure or the
output could not be written; 64 wrong arguments.

Example:
  tavrolin-cli info "Beach day 15.png"
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// NAME alone does not show the extension of an 8.3 entry: SUNSET.GIF is listed as SUNSET, and only
// --long adds GIF, while a full name such as "Beach day 15.png" is whole in both forms. Since case
// does not count in the order, FROM can be typed in either case. No exit code 1 is given here,
// unlike info and delete, so a script that wants to know whether anything was listed has to look
// at the output.
const char* const kListHelp = R"(Output: one line for each entry from FROM on, in catalogue order (by name without
regard to case, 8.3 and full names together): NAME, or with --long as info
writes it, NAME EXT DATE [SIZE HASH].

Exit codes: 0 listed; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.

Example: the first 16 names from SUN on:
  tavrolin-cli list -n 16 SUN
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// Lines and names need not match in number: deleting a name with three pictures writes one line
// with NAME and two more with a FILENAME. The two kinds of name differ under --picture because the
// first picture of an 8.3 name is its record, which the further pictures hang on, whereas a full
// name can move its next picture up. Output comes pass by pass: for 25,000 names, after 10,000,
// 20,000 and 25,000. Whatever has been printed as deleted is therefore already gone from the disk.
const char* const kDeleteHelp = R"(Output: one line for each NAME, separated by tabs:
  deleted NAME           gone, with its record and fingerprint (NAME as catalogued);
                         then one line "deleted FILENAME" for each further picture
                         of the name that went with it
  not found NAME         no such entry
  kept NAME              --picture only: that picture is the record of an 8.3 name
                         with further pictures, which goes only with the whole name
--picture FILE|HASH deletes only that picture of each NAME: the one with the bytes
of FILE, or with HASH (as info shows it); a full name's first picture then gives
way to the next.
  failed NAME            the store reported a failure (its message says which)
A NAME is taken as info takes it, never cut. The lines of a pass of 10,000 names
are written once the pass is on disk.

Exit codes: 0 every name deleted; 1 a name not found; 2 the store reported a
failure or the output could not be written (every change is made all the
same); 64 wrong arguments.

Example:
  tavrolin-cli delete SUNSET "IMG_20230103_215292.jpg"
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// COUNT is not the number of records rewritten. With 300 entries of 8.3 names and 200 of full
// names it says 500, although only the file holding the 300 is written anew. It is defined through
// count, so the two texts have to keep the same meaning of an entry.
const char* const kResequenceHelp = R"(Output: resequenced COUNT, COUNT the number of entries as count gives it.
Only the data file of the 8.3 names is rewritten; no entry changes.

Exit codes: 0 done; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// The number stands alone on its line, without a word before it as resequence has, so a shell can
// take the output as a value directly.
const char* const kCountHelp = R"(Output: COUNT, the number of entries, 8.3 and full names together.

Exit codes: 0 done; 2 the store reported a failure or the output could not be
written; 64 wrong arguments.
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";

// The sample lines mirror AppendExportHeader, AppendExportEntry and AppendExportEnd. The entry is
// broken over three lines only to fit the width; a real one is a single line. The format number is
// typed by hand here while the code takes it from kExportVersion, so raising that constant means
// editing this text. The last line is what tells a whole export from one cut short. The sample
// mtime_ns is beyond 2^53: a JSON reader that keeps numbers as doubles would round it to a
// multiple of 256, so other programs should read it as a 64-bit integer.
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
                         (beside the pictures of a catalogued name, for another)
  duplicate NAME         catalogued already (the same file, or one of the two has
                         no fingerprint): the catalogued entry is left as it is
  failed NAME            the store reported a failure (its message says which)
FILE is checked whole before anything is added: every bad line (not JSON, another
format version, a missing or wrong member, a name no file can have, a date that
is no day, a hash that is not 32 hex digits, an export cut short) is named on
standard error as "tavrolin-cli: FILE:LINE: what is wrong", and then nothing is
added. The entries go in batches of 10,000, whose lines are written once the
batch is on disk; a second restore of the same file restores nothing. "-" reads
the export from standard input.

Exit codes: 0 every entry restored or a duplicate; 2 a bad or
unreadable FILE (nothing added), the store reported a failure, or the output
could not be written; 64 wrong arguments.

Example: move a catalogue to another machine:
  tavrolin-cli export -o catalogue.jsonl          (on the old one)
  tavrolin-cli restore catalogue.jsonl            (on the new one)
--home, --wait, --json, -0 and -q (tavrolin-cli --help) go before or after COMMAND.)";
