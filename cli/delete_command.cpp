#include <string>
#include <string_view>
#include <vector>

#include "app/TAVROLIN.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "store/full_catalogue.h"

namespace {

// How many names one pass of the store deletes: each pass goes over the data file once, so a long
// list is best given whole; passes keep a list of any length to a bounded journal and show progress.
constexpr std::size_t kDeletePass = 10000;

}  // namespace

ExitCode DeleteNames(const std::vector<std::string>& names, Output& io) {
  bool missing = false;
  bool failed = false;
  for (std::size_t first = 0; first < names.size(); first += kDeletePass) {
    const std::size_t end = std::min(names.size(), first + kDeletePass);
    // Unlike the Search dialog's key, a long name is not cut to 8 characters: the cut name would
    // be another file's, and its record would go.
    std::vector<FileName> pass;
    std::vector<std::string> catalogued;  // NAME of a deleted full name, as it was catalogued
    std::vector<std::string_view> asked;
    for (std::size_t i = first; i < end; ++i) {
      io.progress.Seen();
      FileName& name = pass.emplace_back(NameOf(names[i]));
      std::string& shown = catalogued.emplace_back(name.shown);
      // A full name is known only before it goes.
      if (!name.problem && name.split.kind == names::NameKind::Full) {
        if (std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, name.name)) shown = ShownName(*entry);
      }
    }
    for (const FileName& name : pass) {
      if (!name.problem) asked.emplace_back(name.name);
    }
    std::vector<int> results;
    if (!asked.empty()) results = fullcat::Delete(hwnd, asked);

    // The pass is on disk, or undone, when the store returns: its lines are true now, and are
    // flushed at once so that a tool killed in the next pass has said what this one did.
    std::size_t at = 0;
    for (std::size_t i = 0; i < pass.size(); ++i) {
      const FileName& name = pass[i];
      const char* outcome = "not found";
      if (!name.problem) {
        const int result = at < results.size() ? results[at] : 2;
        ++at;
        outcome = result == 0 ? "deleted" : result == 1 ? "not found" : "failed";
      }
      missing = missing || outcome[0] == 'n';
      failed = failed || outcome[0] == 'f';
      // A name not found is written as it was asked for.
      io.report.Write({Field::Text("outcome", outcome), Field::Text("name", outcome[0] == 'd' ? catalogued[i] : name.shown)});
      io.progress.Done();
    }
    io.report.Flush();
  }
  return failed ? ExitCode::Failure : missing ? ExitCode::Negative : ExitCode::Ok;
}
