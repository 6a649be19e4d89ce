/*
 * Turns the arguments into one run of one command and an exit code. Options are bound to local
 * variables, the parser fills these, and checks that need no catalogue come next, so that a usage
 * error or a bad export ends the run before anything is opened. Then the access mode, the progress
 * display, the message log and the report are set up, the catalogue is opened, and the branch of
 * the parsed command gets its inputs and the shared Output. After the command, failures of picture
 * loading and of the output can still turn its result into Failure. The order in which these
 * objects are made and destroyed matters.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/catalogue_problem.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/dates.h"
#include "cli/escaping.h"
#include "cli/exit_codes.h"
#include "cli/file_list.h"
#include "cli/import_arguments.h"
#include "cli/message_log.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "pictures/picture_module.h"
#include "platform/kernel/dospath.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/thumbnails.h"

namespace {

// How long a writer waits for another program's lock when --wait is not given, in seconds.
constexpr double kDefaultWaitSeconds = 5;
// One day, 86,400 seconds, is 86,400,000 once multiplied by 1000 below, which still fits the int
// passed to FcpSetLockWait.
constexpr double kLongestWaitSeconds = 24 * 60 * 60;

// The date is checked before the catalogue is opened, so a bad one changes nothing.
const CLI::Validator kDateValidator(
    [](const std::string& text) {
      // For the parser an empty string means the value is accepted; any other text is the error it
      // reports.
      return IsCatalogueDate(text) ? std::string() : "not a day written MM/DD/YY: " + text;
    },
    "MM/DD/YY");

// The options of add and check that say which files a FILE stands for.
void AddInputOptions(CLI::App* command, std::vector<std::string>& files, InputOptions& input) {
  command->add_option("FILE", files, "Files, folders (with -r), or - for paths on standard input")->required();
  command->add_flag("-r,--recursive", input.recursive, "Take the regular files under each folder, at any depth");
  command->add_flag("-L,--follow", input.walk.follow, "With -r, go into folders reached through symbolic links too");
  command->add_flag("--hidden", input.walk.hidden, "With -r, take files and folders whose name starts with \".\" too");
  // Without allow_extra_args(false) an option that collects into a list would also take the words
  // after its value: in "--exclude *.tmp a.jpg", a.jpg would become a second pattern and not a
  // FILE.
  command->add_option("--exclude", input.exclude,
                      "Leave out the files (with -r, folders too) that GLOB matches: by name, or with a \"/\" "
                      "by path; may be repeated")
      ->type_name("GLOB")
      ->allow_extra_args(false);
}

// The first word of argv that would be a command, past the global options, or nothing.
std::optional<std::string> CommandWord(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // These two global options may have their value in the next word, which must not be taken for
    // the command: in "--home /pics list" the word /pics is stepped over and "list" is returned.
    // "--home=/pics" is one word starting with "-", so the branch below passes over it. A new
    // global option that takes a value has to be added here.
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
  // Only the pointers are copied, so the result is usable no longer than argv itself is.
  std::vector<const char*> args(argv, argv + argc);
  for (const char*& arg : args) {
    if (std::string_view(arg) == "--") break;
    if (std::string_view(arg) == "-0") arg = "--null";
  }
  return args;
}

// Gives usage errors found outside the parser the same form as the failure message set below. It
// returns the exit code, so a caller can write and return in one statement; text that came from
// the user is passed in already escaped.
int UsageError(std::ostream& err, const std::string& what) {
  err << "tavrolin-cli: " << what << "\nRun with --help for more information.\n";
  return ToInt(ExitCode::Usage);
}

}  // namespace

int RunCommandLine(int argc, const char* const argv[], std::istream& in, std::ostream& out, std::ostream& err) {
  CLI::App app("Keeps the picture history catalogue from a shell.", "tavrolin-cli");
  app.footer(kOverviewHelp);
  app.set_version_flag("--version", "tavrolin-cli " TAVROLIN_VERSION);
  // Exactly one command per run, which the chain of parsed() tests further down relies on.
  app.require_subcommand(1, 1);
  // Lets global options stand after the command too, as in "list --json". Subcommands take over
  // this setting, the footer and the failure message when they are created, so these calls must
  // stay above the first add_subcommand.
  app.fallthrough();
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("tavrolin-cli: ") + e.what() + "\nRun with --help for more information.\n";
  });

  std::string home;
  app.add_option("--home", home, "Use the catalogue in host folder DIR instead of the configured home directory")
      ->type_name("DIR")
      ->check([](const std::string& dir) { return dir.empty() ? std::string("DIR is empty") : std::string(); });
  double waitSeconds = kDefaultWaitSeconds;
  // Both ends of the range are accepted, so 0 is a valid wait. The empty description keeps the
  // range out of the help text.
  app.add_option("--wait", waitSeconds,
                 "How long to wait for another program that is working on the catalogue (a reader "
                 "waits only for one that is changing it), in seconds (default 5)")
      ->type_name("SECONDS")
      ->check(CLI::Range(0.0, kLongestWaitSeconds).description(""));
  bool json = false, nul = false, quiet = false;
  CLI::Option* jsonFlag = app.add_flag("--json", json, "Write each result as a JSON object on a line of its own");
  app.add_flag("-q,--quiet", quiet, "Write no results and no progress: only messages and the exit code tell")
      ->excludes(jsonFlag);
  app.add_flag("-0,--null", nul, "Paths on standard input and results end with NUL bytes; PATH is written raw");

  // The options below hold references to these variables and write to them during the parse, so
  // they must live in this function and not in a narrower scope.
  std::vector<std::string> files, names;
  std::string date, from, name, thumbnailFile;
  bool noThumbnails = false;
  long long count = 0;
  InputOptions input;
  CheckOptions checking;
  bool longList = false;
  std::string picture;

  CLI::App* add = app.add_subcommand("add", "Add FILEs to the catalogue, dated today, in batches of 250,000")
                      ->footer(kAddHelp);
  AddInputOptions(add, files, input);
  add->add_option("--date", date, "The date of the new records instead of today")->check(kDateValidator);
  add->add_flag("--no-thumbnails", noThumbnails, "Keep no thumbnails of the pictures added (for a large archive)");

  CLI::App* check = app.add_subcommand("check", "Tell for each FILE whether it is catalogued, under its name or another")
                        ->footer(kCheckHelp);
  AddInputOptions(check, files, input);
  check->add_flag("--new", checking.onlyNew,
                  "Write only the paths of the files that are new: absent, or a new picture of a catalogued name "
                  "(with --json, their objects)");
  check->add_flag("--with-copies", checking.withCopies,
                  "With --new, count copies and look-alikes of catalogued pictures as new too");
  check->add_flag("--name", checking.namesOnly, "Take each FILE as a name alone, without reading a file");

  CLI::App* info = app.add_subcommand("info", "Show the extension, date, size and hash of the entry NAME")
                       ->footer(kInfoHelp);
  info->add_option("NAME", name, "A name: an 8.3 name as in the Search dialog, any other whole")->required();
  info->add_option("--thumbnail", thumbnailFile, "Write the entry's stored thumbnail (a JPEG) to FILE")->type_name("FILE");

  CLI::App* list = app.add_subcommand("list", "List the names from FROM on, in catalogue order")->footer(kListHelp);
  list->add_option("FROM", from, "Start at the first name at or after this one (default: the first)");
  list->add_option("-n,--count", count, "List at most COUNT names")->type_name("COUNT")->check(CLI::NonNegativeNumber);
  list->add_flag("-l,--long", longList, "Write each entry's extension and date after its name");

  CLI::App* remove = app.add_subcommand("delete", "Delete the entries NAME and their records")->footer(kDeleteHelp);
  remove->add_option("NAME", names, "Names of entries")->required();
  remove->add_option("--picture", picture,
                     "Delete only this picture of each NAME: a FILE with its bytes, or the HASH that info shows")
      ->type_name("FILE|HASH");

  CLI::App* resequence =
      app.add_subcommand("resequence", "Rewrite the data file in sorted order")->footer(kResequenceHelp);
  CLI::App* tally = app.add_subcommand("count", "Print the number of entries")->footer(kCountHelp);
  ImportArguments importing;
  CLI::App* import = AddImportCommand(app, importing);
  std::string exportFile, restoreFile;
  CLI::App* exporting =
      app.add_subcommand("export", "Write the whole catalogue, with dates and fingerprints, as JSON Lines")
          ->footer(kExportHelp);
  exporting->add_option("-o,--output", exportFile, "Write it to FILE, whole or not at all, instead of standard output")
      ->type_name("FILE")
      ->check([](const std::string& file) { return file.empty() ? std::string("FILE is empty") : std::string(); });
  CLI::App* restore =
      app.add_subcommand("restore", "Add the entries of an export FILE that are not catalogued yet")->footer(kRestoreHelp);
  restore->add_option("FILE", restoreFile, "An export, as export writes it, or - for standard input")->required();

  // The parser would only say that a command is required; the user should read what was wrong.
  if (std::optional<std::string> word = CommandWord(argc, argv)) {
    bool known = false;
    // The empty filter makes get_subcommands return every command defined; called without an
    // argument it would give only the parsed ones, and before the parse there are none. When the
    // arguments hold no command word, as with a lone --help, this check is skipped and the parser
    // decides.
    for (const CLI::App* command : app.get_subcommands({})) known = known || command->check_name(*word);
    if (!known) return UsageError(err, "unknown command \"" + Escaped(*word) + "\"");
  }
  try {
    std::vector<const char*> args = WithNullSpelledOut(argc, argv);
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::ParseError& e) {
    // --help and --version are output too: a help text lost to a full disk is no success.
    errno = 0;
    // For --help and --version exit writes to out and returns 0; for a real parse error it writes
    // the failure message to err and returns a code of the parser's own, which is replaced by
    // Usage.
    int code = app.exit(e, out, err);
    if (code != 0) return ToInt(ExitCode::Usage);
    // A buffered stream may show a failed write only when flushed, so the state of out is tested
    // after this. If errno was left at 0 by the failure, EIO stands in for the reason.
    if (out) out.flush();
    if (!out) {
      err << "tavrolin-cli: cannot write the output: " << std::strerror(errno != 0 ? errno : EIO) << '\n';
      return ToInt(ExitCode::Failure);
    }
    return ToInt(ExitCode::Ok);
  }
  input.nul = nul;
  if (add->parsed() || check->parsed()) {
    if (std::optional<std::string> folder = FolderAmong(files, input)) {
      return UsageError(err, Escaped(*folder) + " is a folder (give -r to take the files in it)");
    }
  }
  if (checking.namesOnly && input.recursive) return UsageError(err, "--name takes names, which have no files to walk: not with -r");
  // Adding 0.5 rounds to the nearest whole unit where the cast alone would cut: 0.0007 seconds
  // gives 0.7 + 0.5 = 1.2, hence 1 and not 0. It is set ahead of the opening of the catalogue.
  FcpSetLockWait(static_cast<int>(waitSeconds * 1000 + 0.5));

  // A bad export is found before the catalogue is opened, so that it changes nothing at all.
  std::optional<ExportFile> restoring;
  if (restore->parsed()) {
    restoring.emplace(restoreFile, in, err);
    if (!restoring->sound()) {
      // A file can be unsound without any bad line counted; then no count is written here, and the
      // exit code is Failure all the same.
      if (restoring->badLines() > 0) {
        err << "tavrolin-cli: nothing was restored: " << restoring->badLines()
            << (restoring->badLines() == 1 ? " line is bad\n" : " lines are bad\n");
      }
      return ToInt(ExitCode::Failure);
    }
  }

  // A command not named here is opened for writing, so a new command that only reads must be
  // added. Import counts as a reader only with a dry run. The access also decides which message
  // follows a failed output at the end.
  const bool reading = check->parsed() || info->parsed() || list->parsed() || tally->parsed() || exporting->parsed() ||
                       (import->parsed() && importing.options.dryRun);
  const FcpAccess access = reading ? FcpAccess::Read : FcpAccess::Write;
  // isatty looks at the process's descriptors, which say nothing about another stream passed in by
  // a caller, so the stream's address is compared first.
  const bool terminal = !quiet && &err == &std::cerr && isatty(STDERR_FILENO);
  // Only when results and progress share a terminal does the report get the progress display to
  // work with.
  const bool sharedTerminal = terminal && &out == &std::cout && isatty(STDOUT_FILENO);

  Progress progress(err, terminal);
  MessageLog log(err, &progress);
  // The first match wins: --quiet beats --null, and --json with --null still writes JSON, while
  // the NUL setting for standard input, copied to input.nul above, stays in force.
  const OutputFormat format = quiet  ? OutputFormat::None
                              : json ? OutputFormat::Json
                              : nul  ? OutputFormat::Nul
                                     : OutputFormat::Lines;
  Report report(out, format,
                sharedTerminal ? &progress : nullptr);
  Output io{report, err, progress};
  std::optional<std::string> homeFolder;
  if (app.count("--home") > 0) homeFolder = HostFolder(home);

  ExitCode result = ExitCode::Ok;
  {
    // The inner block makes the catalogue close before the log is finished, while log, progress
    // and report, declared outside, are still alive.
    OpenCatalogue catalogue(homeFolder, err, access);
    if (!catalogue.opened()) {
      // The folder examined for a cause is the one given with --home, else the configured one. If
      // no problem is found there, nothing is added and only the exit code tells.
      std::optional<std::string> folder = homeFolder ? homeFolder : HostPath(Homedir);
      if (folder && !folder->empty()) {
        if (std::optional<std::string> problem = CatalogueProblem(*folder, access)) {
          err << "tavrolin-cli: " << *problem << '\n';
        }
      }
      return ToInt(ExitCode::Failure);
    }

    if (add->parsed()) {
      // This has to be set before AddFiles runs, as it is not among the arguments of that call.
      thumbs::SetKeeping(!noThumbnails);
      FileList inputs(files, input, in, err);
      result = AddFiles(inputs, date.empty() ? std::nullopt : std::optional<std::string>(date), io);
    } else if (check->parsed()) {
      FileList inputs(files, input, in, err);
      result = CheckFiles(inputs, checking, io);
    } else if (info->parsed()) {
      result = ShowInfo(name, io, info->count("--thumbnail") > 0 ? std::optional<std::string>(thumbnailFile) : std::nullopt);
    } else if (list->parsed()) {
      // Whether an option was given is asked of the parser and not read from its value: "--count
      // 0" is passed on as a limit of 0, while without --count there is no limit at all.
      result = ListNames(list->count("FROM") > 0 ? std::optional<std::string>(from) : std::nullopt,
                         list->count("--count") > 0 ? std::optional<long long>(count) : std::nullopt, longList, io);
    } else if (remove->parsed()) {
      result = DeleteNames(names, io, remove->count("--picture") > 0 ? std::optional<std::string>(picture) : std::nullopt);
    } else if (resequence->parsed()) {
      result = Resequence(io);
    } else if (tally->parsed()) {
      result = ShowCount(io);
    } else if (import->parsed()) {
      result = ImportCard(importing.card, importing.dest, importing.options, io);
    } else if (exporting->parsed()) {
      result = ExportCatalogue(exporting->count("--output") > 0 ? std::optional<std::string>(exportFile) : std::nullopt,
                               out, io);
    } else if (restore->parsed()) {
      // The optional is filled here, since the same parsed() test made it above, and only a sound
      // file gets this far.
      result = RestoreEntries(*restoring, io);
    }
    // Flushing comes before report.failed() is asked, so that an error in the last buffered
    // records counts too. The progress is hidden before the messages below are written to err.
    report.Flush();
    progress.Hide();
    if (std::optional<std::string> problem = pictures::module::LoadProblem()) {
      // Said once, after each picture's own failure: what is missing is the same for all of them.
      err << "tavrolin-cli: " << *problem << '\n';
      result = ExitCode::Failure;
    }
    if (report.failed()) {
      err << "tavrolin-cli: cannot write the output: " << std::strerror(report.error()) << '\n';
      // A command that changes the catalogue goes on to its end once its output fails, so that
      // what it was asked to do is done whole; only the account of it is short.
      if (access == FcpAccess::Write) {
        err << "tavrolin-cli: the command went on to its end and made its changes, but not all of them "
               "were reported\n";
      }
      result = ExitCode::Failure;
    }
  }
  // The store may still speak while it closes, so the repeats are counted after that.
  log.Finish();
  return ToInt(result);
}

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  return RunCommandLine(argc, argv, std::cin, out, err);
}
