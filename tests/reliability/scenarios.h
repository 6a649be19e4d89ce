#pragma once
// The work that the reliability sweeps do to a small catalogue, again and again, failing or
// crashing it at a different moment each time: opening, adding alone and in batches, deleting
// and resequencing, as the window program and tavrolin-cli call the store.
//
// A scenario's steps tell Told only what a caller would have been told: a batch's adds once the
// batch has ended, a delete once it returned. Each step also checks the rule for messages: a step
// that reports a failure shows exactly one message, one of those its operation may show, and a
// step that succeeds shows none.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/catalogue_check.h"

class MessageRecorder;

class ScenarioRun {
 public:
  ScenarioRun(Told& told, MessageRecorder& messages, std::string home) : told_(told), messages_(messages), home_(std::move(home)) {}

  // Opens the store on the catalogue; false (and every later step does nothing) when it failed.
  bool Open();
  // Adds names in one batch, more counting down to 0, and reports them once the batch has ended.
  void AddBatch(const std::vector<std::string>& names);
  // Adds names inside a batch that goes on (more > 0): nothing of it is reported.
  void AddInOpenBatch(const std::vector<std::string>& names);
  void Delete(const std::string& name);
  // Deletes names in one FcpdelMany.
  void DeleteMany(const std::vector<std::string>& names);
  // FcpSeq, then Fcpquit and a new opening, as the Resequence dialog and the CLI do.
  void Resequence();
  void Quit();
  bool IsOpen() const { return open_; }

  // The record every scenario gives a new name.
  static std::string NewRecord(const std::string& name) { return RecordBytes(name, "NEW", "11/12/13"); }

 private:
  // Takes the messages the step showed and checks them against what it reported.
  void Shown(const char* step, bool failed, const std::set<std::string>& allowed);

  Told& told_;
  MessageRecorder& messages_;
  std::string home_;
  bool open_ = false;
  int openBatch_ = 0;  // adds still promised by a batch left open
};

struct Scenario {
  const char* name;
  bool fresh;                          // a home without catalogue files
  std::vector<std::string> catalogue;  // otherwise, the names in slot order
  int blockRecords;                    // the store's block size for the run; 0 for its own
  std::function<void(ScenarioRun&)> steps;
  // No name may ever be counted twice, not even the one a failed delete moved last.
  bool neverTwice = false;
};

const std::vector<Scenario>& Scenarios();

// Deletes of many names from a catalogue of forty, one call at a time and inside an open batch,
// held to the whole promise: after any failure no name is counted twice.
const std::vector<Scenario>& DeleteScenarios();

// What a caller does next with the same store after a failure, once the faults are gone: deletes
// a name of the forty that no delete scenario deletes, then adds a new one. Each must do its own
// work or fail with its message, never work from a table that no longer matches the files.
void WorkOnAfterAFailure(ScenarioRun& run);

// A delete of the first of the forty names and then of one near the end, for sweeps that also crash
// during the undo of a failed delete.
const Scenario& OneDeleteOfForty();

// Empties the host folder home and writes the scenario's catalogue into it; returns what a
// caller knows of it before the steps.
Told PrepareCatalogue(const Scenario& scenario, const std::string& home);

// Runs the scenario's steps on the prepared catalogue with the scenario's block size, then
// afterwards (when given) on the store as the steps left it, and leaves the store closed.
void RunSteps(const Scenario& scenario, Told& told, MessageRecorder& messages, const std::string& home,
              const std::function<void(ScenarioRun&)>& afterwards = {});
