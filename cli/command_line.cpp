#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/TAVROLIN.h"
#include "cli/catalogue.h"
#include "cli/catalogue_problem.h"
#include "cli/commands.h"
#include "cli/dates.h"
#include "cli/escaping.h"
#include "cli/exit_codes.h"
#include "cli/file_list.h"
#include "cli/message_log.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "platform/kernel/dospath.h"
#include "store/FCP.h"

namespace {

constexpr const char* kFooter = R"(Output: one line for each file or name, its fields separated by tabs.
  add         added NAME PATH | duplicate NAME PATH | conflict NAME PATH
              | skipped NAME REASON PATH | failed NAME PATH
  check       present NAME PATH | absent NAME PATH | changed NAME PATH
              | copy NAME OTHER PATH | failed NAME PATH
  check --new PATH (only the files that are not present: absent, changed or copy)
  info        NAME EXT DATE (SIZE HASH after them when the file was there to read)
  list        NAME           (--long: as info)
  delete      deleted NAME | not found NAME | failed NAME
  resequence  resequenced COUNT
  count       COUNT
PATH is the file as given, or as found under a folder given with -r; it is always
the last field. "-" as a FILE reads paths from standard input, one a line (or
ended by NUL bytes with -0, as find -print0 writes them).

Escaping: in every field a backslash is written \\, a tab \t, a newline \n, a
carriage return \r, and any other byte below 32 and byte 127 as \xHH; all other
bytes, UTF-8 letters and blanks included, are written as they are (printf '%b'
reads a field back; fields are split at tabs only, so a blank is part of a name).
With -0 each line ends with a NUL byte instead of a newline and PATH is written
raw, byte for byte; with --json each line is a JSON object
({"outcome":"absent","name":"MOON","path":"moon.gif"}), in which a byte that is
not UTF-8 is written \udcHH.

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

The catalogue is the configured home directory (homedir of TAVROLIN.INI in
$XDG_CONFIG_HOME/tavrolin, default C:\tavro, that is ~/tavro), or --home DIR.
check, info, list and count only read it. The store's messages are written to
standard error as "TavroLin: <text>", each once per command. On a terminal, a
command that runs over a second shows on standard error how many files it has
seen and done.

Exit codes: 0 done; 1 a name absent, changed, a copy, not found or not
catalogued, or (add) a file skipped or a conflict; 2 the catalogue cannot be
opened (missing folder, in use by another program beyond --wait, a damaged store
of full names) or the store reported a failure, or a folder, standard input or
(check) a file's bytes could not be read; 64 wrong arguments.

Example: copy the pictures of a card that are not catalogued yet:
  tavrolin-cli check --new -r -0 /media/card | xargs -0 cp -t ~/incoming)";

// How long a writer waits for another program's lock when --wait is not given, in seconds.
constexpr double kDefaultWaitSeconds = 5;
constexpr double kLongestWaitSeconds = 24 * 60 * 60;

// The date is checked before the catalogue is opened, so a bad one changes nothing.
const CLI::Validator kDateValidator(
    [](const std::string& text) {
      return IsCatalogueDate(text) ? std::string() : "not a day written MM/DD/YY: " + text;
    },
    "MM/DD/YY");

// The options of add and check that say which files a FILE stands for.
void AddInputOptions(CLI::App* command, std::vector<std::string>& files, InputOptions& input) {
  command->add_option("FILE", files, "Files, folders (with -r), or - for paths on standard input")->required();
  command->add_flag("-r,--recursive", input.recursive, "Take the regular files under each folder, at any depth");
  command->add_flag("-L,--follow", input.walk.follow, "With -r, go into folders reached through symbolic links too");
  command->add_flag("--hidden", input.walk.hidden, "With -r, take files and folders whose name starts with \".\" too");
}

// The first word of argv that would be a command, past the global options, or nothing.
std::optional<std::string> CommandWord(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--home" || arg == "--wait") {
      ++i;  // its value
    } else if (arg.empty() || arg[0] != '-') {
      return arg;
    }
  }
  return std::nullopt;
}

// argv with "-0" spelt "--null": the parser takes "-0" for the number 0, a FILE. A file named
// "-0" is still reached as ./-0, or after "--".
std::vector<const char*> WithNullSpelledOut(int argc, const char* const argv[]) {
  std::vector<const char*> args(argv, argv + argc);
  for (const char*& arg : args) {
    if (std::string_view(arg) == "--") break;
    if (std::string_view(arg) == "-0") arg = "--null";
  }
  return args;
}

int UsageError(std::ostream& err, const std::string& what) {
  err << "tavrolin-cli: " << what << "\nRun with --help for more information.\n";
  return ToInt(ExitCode::Usage);
}

}  // namespace

int RunCommandLine(int argc, const char* const argv[], std::istream& in, std::ostream& out, std::ostream& err) {
  CLI::App app("Keeps the picture history catalogue from a shell.", "tavrolin-cli");
  app.footer(kFooter);
  app.set_version_flag("--version", "tavrolin-cli " TAVROLIN_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough();
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("tavrolin-cli: ") + e.what() + "\nRun with --help for more information.\n";
  });

  std::string home;
  app.add_option("--home", home, "Use the catalogue in host folder DIR instead of the configured home directory")
      ->type_name("DIR")
      ->check([](const std::string& dir) { return dir.empty() ? std::string("DIR is empty") : std::string(); });
  double waitSeconds = kDefaultWaitSeconds;
  app.add_option("--wait", waitSeconds,
                 "How long to wait for another program that is working on the catalogue (a reader "
                 "waits only for one that is changing it), in seconds (default 5)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.0, kLongestWaitSeconds).description(""));
  bool json = false, nul = false;
  app.add_flag("--json", json, "Write each result as a JSON object on a line of its own");
  app.add_flag("-0,--null", nul, "Paths on standard input and results end with NUL bytes; PATH is written raw");

  std::vector<std::string> files, names;
  std::string date, from, name;
  long long count = 0;
  InputOptions input;
  bool onlyNew = false, longList = false;

  CLI::App* add = app.add_subcommand("add", "Add FILEs to the catalogue, dated today, in batches of 250,000");
  AddInputOptions(add, files, input);
  add->add_option("--date", date, "The date of the new records instead of today")->check(kDateValidator);

  CLI::App* check = app.add_subcommand("check", "Tell for each FILE whether it is catalogued, under its name or another");
  AddInputOptions(check, files, input);
  check->add_flag("--new", onlyNew, "Write only the paths of the files that are not present");

  CLI::App* info = app.add_subcommand("info", "Show the extension, date, size and hash of the entry NAME");
  info->add_option("NAME", name, "A name: an 8.3 name as in the Search dialog, any other whole")->required();

  CLI::App* list = app.add_subcommand("list", "List the names from FROM on, in catalogue order");
  list->add_option("FROM", from, "Start at the first name at or after this one (default: the first)");
  list->add_option("-n,--count", count, "List at most COUNT names")->type_name("COUNT")->check(CLI::NonNegativeNumber);
  list->add_flag("-l,--long", longList, "Write each entry's extension and date after its name");

  CLI::App* remove = app.add_subcommand("delete", "Delete the entries NAME and their records");
  remove->add_option("NAME", names, "Names of entries")->required();

  CLI::App* resequence = app.add_subcommand("resequence", "Rewrite the data file in sorted order");
  CLI::App* tally = app.add_subcommand("count", "Print the number of entries");

  // The parser would only say that a command is required; the user should read what was wrong.
  if (std::optional<std::string> word = CommandWord(argc, argv)) {
    bool known = false;
    for (const CLI::App* command : app.get_subcommands({})) known = known || command->check_name(*word);
    if (!known) return UsageError(err, "unknown command \"" + Escaped(*word) + "\"");
  }
  try {
    std::vector<const char*> args = WithNullSpelledOut(argc, argv);
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return code == 0 ? ToInt(ExitCode::Ok) : ToInt(ExitCode::Usage);
  }
  input.nul = nul;
  if (add->parsed() || check->parsed()) {
    if (std::optional<std::string> folder = FolderAmong(files, input)) {
      return UsageError(err, Escaped(*folder) + " is a folder (give -r to take the files in it)");
    }
  }
  FcpSetLockWait(static_cast<int>(waitSeconds * 1000 + 0.5));

  const bool reading = check->parsed() || info->parsed() || list->parsed() || tally->parsed();
  const FcpAccess access = reading ? FcpAccess::Read : FcpAccess::Write;
  const bool terminal = &err == &std::cerr && isatty(STDERR_FILENO);
  const bool sharedTerminal = terminal && &out == &std::cout && isatty(STDOUT_FILENO);

  Progress progress(err, terminal);
  MessageLog log(err, &progress);
  Report report(out, json ? OutputFormat::Json : nul ? OutputFormat::Nul : OutputFormat::Lines,
                sharedTerminal ? &progress : nullptr);
  Output io{report, err, log, progress};
  std::optional<std::string> homeFolder;
  if (app.count("--home") > 0) homeFolder = HostFolder(home);

  ExitCode result = ExitCode::Ok;
  {
    OpenCatalogue catalogue(homeFolder, err, access);
    if (!catalogue.opened()) {
      std::optional<std::string> folder = homeFolder ? homeFolder : HostPath(Homedir);
      if (folder && !folder->empty()) {
        if (std::optional<std::string> problem = CatalogueProblem(*folder, access)) {
          err << "tavrolin-cli: " << *problem << '\n';
        }
      }
      return ToInt(ExitCode::Failure);
    }

    if (add->parsed()) {
      FileList inputs(files, input, in, err);
      result = AddFiles(inputs, date.empty() ? std::nullopt : std::optional<std::string>(date), io);
    } else if (check->parsed()) {
      FileList inputs(files, input, in, err);
      result = CheckFiles(inputs, onlyNew, io);
    } else if (info->parsed()) {
      result = ShowInfo(name, io);
    } else if (list->parsed()) {
      result = ListNames(list->count("FROM") > 0 ? std::optional<std::string>(from) : std::nullopt,
                         list->count("--count") > 0 ? std::optional<long long>(count) : std::nullopt, longList, io);
    } else if (remove->parsed()) {
      result = DeleteNames(names, io);
    } else if (resequence->parsed()) {
      result = Resequence(io);
    } else if (tally->parsed()) {
      result = ShowCount(io);
    }
    report.Flush();
    progress.Hide();
  }
  // The store may still speak while it closes, so the repeats are counted after that.
  log.Finish();
  return ToInt(result);
}

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  return RunCommandLine(argc, argv, std::cin, out, err);
}
