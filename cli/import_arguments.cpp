/*
 * Declares the import subcommand on the tool's CLI11 parser, with the long help text shown beside
 * its options. Each option is bound to a field of the caller's ImportArguments, which CLI11 fills
 * while parsing. The checks on the card folder and the template run during that same parse, and a
 * value that fails one ends it with an error.
 */
#include "cli/import_arguments.h"

#include <CLI/CLI.hpp>

namespace {

// The outcome words under "Output" are the ones import_command.cpp sorts into record shapes, and
// the fields of each line stand in the order it writes them, so a change to one needs the other.
// The raw string ends at the first closing parenthesis directly followed by a double quote, so
// that pair cannot appear in the text.
constexpr const char* kImportFooter = R"(Copies every picture of CARD (and its subfolders) that is not archived into DEST,
verifies each copy, and catalogues it under its name in DEST. Pictures, camera raw
files and videos are taken, with the THM, LRV and XMP files written beside them;
other files stay on the card, which is only ever read.

Not archived is absent or changed, as check tells them; a present picture, and a
copy catalogued under another name, stay on the card. The files of one shot (one
folder, one name up to its last ".": IMG_0001.CR2 with IMG_0001.JPG, MVI_0001.MOV
with MVI_0001.THM) go as one: when any of them is not archived, all of them are
copied, to one folder under one base name, so that a raw file never lands apart
from its JPEG, nor a video from its proxy.

Template (--template, default {year}/{date}/{name}): the path under DEST of a
shot's files, without the extension, which each file keeps as it was on the card.
  {year} {month} {day}  of the date taken: 2024 06 01     {date}  2024-06-01
  {time}                101112 (hours, minutes, seconds)
  {make} {model}        the camera's, "unknown" when the picture does not say
  {camera}              the model, or the maker when there is no model
  {counter}             the digits that end the original name (0042 of IMG_0042)
  {name}                the original name without its extension (IMG_0042)
"/" separates folders; a "/" in a value becomes "_". A picture without a date taken
that can be read is placed by its file's modification time (said on standard error).

A name in DEST that holds another file is never overwritten: the shot takes the
first free suffix (IMG_0042-1.JPG, IMG_0042-1.CR2), and the record says "renamed".
Each copy is written under a temporary name (.tavrolin-import-*.tmp) in its folder,
flushed, read back and compared with the card's hash, then given its name without
replacing anything and flushed again; only then is it catalogued, in batches. A
stopped import leaves no file under a final name that differs from the card, and
catalogues none; the next import removes its temporary files and catalogues the
copies it finds already in place ("kept"). No symbolic link below DEST is followed.

Output, one line a file, the card's path last:
  imported NAME DEST_PATH PATH   copied, verified and catalogued as NAME
  renamed NAME DEST_PATH PATH    the same, under a suffixed name
  kept NAME DEST_PATH PATH       the same bytes were in DEST already: catalogued
  present NAME PATH | copy NAME OTHER PATH   archived: left on the card
  similar NAME OTHER PATH        a look-alike of OTHER is archived: left on the card
  skipped NAME REASON PATH | failed NAME PATH
With --dry-run nothing is made, copied or catalogued, and the first three read
import, rename and keep. A second picture of a catalogued name (a RAW beside its
JPEG, a counter that started again) is catalogued beside the first. Exit codes:
0 done; 1 a file skipped; 2 the
catalogue or the store failed, the card could not be read in full, or DEST is full.)";

}  // namespace

// The options keep references into args, so args must stay alive and in place until parsing is
// over. What the user leaves out keeps the value args had before. The returned command belongs to
// app, and the caller must not delete it.
CLI::App* AddImportCommand(CLI::App& app, ImportArguments& args) {
  CLI::App* command =
      app.add_subcommand("import", "Copy the pictures of CARD that are not archived into DEST, and catalogue them");
  command->footer(kImportFooter);
  // Positional arguments are filled in the order they are added, so CARD has to be registered
  // before DEST. A missing path or a plain file is refused while parsing.
  command->add_option("CARD", args.card, "The card: a folder, taken with its subfolders")
      ->required()
      ->check(CLI::ExistingDirectory);
  // Required but not checked for existence: a DEST that is not there yet passes the parser and is
  // left to the import.
  command->add_option("DEST", args.dest, "The archive folder that the pictures are copied into")->required();
  // CLI11 takes an empty result from a check as approval and other text as the error message, so a
  // template without a problem maps to an empty string. The check sees only a value the user gave,
  // not the default pattern.
  command->add_option("--template", args.options.pattern, "Folders and name under DEST (see below)")
      ->type_name("TEMPLATE")
      ->check([](const std::string& pattern) { return TemplateProblem(pattern).value_or(std::string()); });
  command->add_flag("--dry-run", args.options.dryRun, "Print what would be done, and change nothing");
  command->add_flag("-L,--follow", args.options.walk.follow, "Go into folders of CARD reached through symbolic links");
  command->add_flag("--hidden", args.options.walk.hidden, "Take files and folders whose name starts with \".\" too");
  // Each --exclude takes one value, and repeats add to the list. Without that limit a list option
  // in CLI11 goes on taking the arguments after it: in "CARD DEST --exclude A B", B would become a
  // second glob instead of being left over as an unexpected argument.
  command->add_option("--exclude", args.options.exclude,
                      "Leave out the files and folders of CARD that GLOB matches: by name, or with a \"/\" by "
                      "path below CARD; may be repeated")
      ->type_name("GLOB")
      ->allow_extra_args(false);
  return command;
}
