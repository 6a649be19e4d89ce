#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/dates.h"
#include "cli/exit_codes.h"
#include "cli/message_log.h"
#include "store/FCP.h"

namespace {

constexpr const char* kFooter = R"(Output: one line for each name, its fields separated by tabs.
  add         added NAME | duplicate NAME | skipped NAME REASON | failed NAME
  check       present NAME | absent NAME | failed NAME
  info        NAME EXT DATE
  list        NAME
  delete      deleted NAME | not found NAME | failed NAME
  resequence  resequenced COUNT
  count       COUNT
NAME is the catalogue name. For add and check it is the last path component of FILE,
upper case, up to its first "."; FILE need not exist. A name over 8 characters is
never cut: add skips it and check finds it absent. delete makes it the same way
from the whole of NAME, and deletes no entry for a name over 8 characters.
For info and list (FROM) it is the key of the Search dialog: the first 8 characters,
upper case, up to the first ".". Bytes below 32 and byte 127 print as "?".
The extension is at most 3 characters after the first "."; the date is today's local
date, or --date MM/DD/YY (a real month and day; 29 February in years divisible by 4).

The catalogue is the configured home directory (homedir of TAVROLIN.INI in
$XDG_CONFIG_HOME/tavrolin, default C:\tavro, that is ~/tavro), or --home DIR.
The store's messages are written to standard error as "TavroLin: <text>".

Exit codes: 0 done; 1 a name absent, not found or not catalogued; 2 the catalogue
cannot be opened (missing folder, in use by another program) or the store reported
a failure; 64 wrong arguments.)";

// The date is checked before the catalogue is opened, so a bad one changes nothing.
const CLI::Validator kDateValidator(
    [](const std::string& text) {
      return IsCatalogueDate(text) ? std::string() : "not a day written MM/DD/YY: " + text;
    },
    "MM/DD/YY");

}  // namespace

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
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

  double waitSeconds = FcpLockWait() / 1000.0;
  app.add_option("--wait", waitSeconds, "How long to wait for another program that is using the catalogue, in seconds")
      ->type_name("SECONDS")
      ->default_str("5")
      ->check(CLI::Range(0.0, 3600.0));

  std::vector<std::string> files, names;
  std::string date, from, name;
  long long count = 0;

  CLI::App* add = app.add_subcommand("add", "Add FILEs to the catalogue, dated today, in batches of 10,000");
  add->add_option("FILE", files, "File names; only the last path component counts")->required();
  add->add_option("--date", date, "The date of the new records instead of today")->check(kDateValidator);

  CLI::App* check = app.add_subcommand("check", "Tell for each FILE whether its name is catalogued");
  check->add_option("FILE", files, "File names; only the last path component counts")->required();

  CLI::App* info = app.add_subcommand("info", "Show the extension and date of the entry NAME");
  info->add_option("NAME", name, "A name, as typed in the Search dialog")->required();

  CLI::App* list = app.add_subcommand("list", "List the names from FROM on, in catalogue order");
  list->add_option("FROM", from, "Start at the first name at or after this one (default: the first)");
  list->add_option("-n,--count", count, "List at most COUNT names")->type_name("COUNT")->check(CLI::NonNegativeNumber);

  CLI::App* remove = app.add_subcommand("delete", "Delete the entries NAME and their records");
  remove->add_option("NAME", names, "Names of entries")->required();

  CLI::App* resequence = app.add_subcommand("resequence", "Rewrite the data file in sorted order");
  CLI::App* tally = app.add_subcommand("count", "Print the number of entries");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e, out, err);
    return code == 0 ? ToInt(ExitCode::Ok) : ToInt(ExitCode::Usage);
  }

  FcpSetLockWait(static_cast<int>(waitSeconds * 1000));
  MessageLog log(err);
  Output io{out, err, log};
  std::optional<std::string> homeFolder;
  if (app.count("--home") > 0) homeFolder = HostFolder(home);

  OpenCatalogue catalogue(homeFolder, err);
  if (!catalogue.opened()) return ToInt(ExitCode::Failure);

  ExitCode result = ExitCode::Ok;
  if (add->parsed()) {
    result = AddFiles(files, date.empty() ? std::nullopt : std::optional<std::string>(date), io);
  } else if (check->parsed()) {
    result = CheckFiles(files, io);
  } else if (info->parsed()) {
    result = ShowInfo(name, io);
  } else if (list->parsed()) {
    result = ListNames(list->count("FROM") > 0 ? std::optional<std::string>(from) : std::nullopt,
                       list->count("--count") > 0 ? std::optional<long long>(count) : std::nullopt, io);
  } else if (remove->parsed()) {
    result = DeleteNames(names, io);
  } else if (resequence->parsed()) {
    result = Resequence(io);
  } else if (tally->parsed()) {
    result = ShowCount(io);
  }
  out.flush();
  return ToInt(result);
}
