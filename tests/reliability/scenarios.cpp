/*
 * Drives the store through scripted steps and keeps beside it, in a Told, what each step must have
 * left, so that a test can make a call fail and then compare the catalogue with that account.
 * PrepareCatalogue writes the starting files, then RunSteps sets the block size, runs the
 * scenario's steps through a ScenarioRun and closes the store. Each step turns the store's result
 * into a sure or a "not sure" entry, and hands the messages shown to Shown, which checks and
 * clears them. Once an opening has failed, the steps after it do nothing until another opening
 * succeeds.
 */
#include "tests/reliability/scenarios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "store/FCP.h"
#include "store/detail/blocksize.h"
#include "tests/support/message_recorder.h"

namespace {

// Shown compares these with a whole message, so the trailing spaces and the spelling must stay
// exactly as the store shows them.
const std::string kFcp001 = "FCP001 error on lseek access of index file ";
const std::string kFcp002 = "FCP002 error on lseek access of data file ";
const std::string kFcp005 = "FCP005 error reopening data file";
const std::string kFcp010 = "FCP010 error reading the index file";
const std::string kFcp011 = "FCP011 error writing to data file";
const std::string kFcp012 = "FCP012 error on read of data file";
const std::string kFcp014 = "FCP014 error on lseek";
const std::string kInf015 = "INF015 memory allocte failed";
const std::string kInf016 = "INF016 table reallocte failed";

// NewRecord must give at least sizeof(recform) bytes. The same bytes go to told_, so what is
// stored and what is expected come from one source.
recform Record(const std::string& name) {
  recform record;
  std::memcpy(&record, ScenarioRun::NewRecord(name).data(), sizeof record);
  return record;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lowest byte first, whatever the byte order of the host: 40 gives 28 00 00 00 in hex, and 300
// gives 2C 01 00 00.
std::string CountBytes(std::int32_t count) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

// A step that succeeds must be silent, and one that fails must show exactly one message, of a kind
// listed in allowed or accepted below. The messages are cleared here so that the next step is
// judged by its own alone; a caller that needs them to tell a failure from a refusal must look
// before calling this.
void ScenarioRun::Shown(const char* step, bool failed, const std::set<std::string>& allowed) {
  const std::vector<std::string> texts = messages_.texts();
  messages_.clear();
  if (!failed) {
    EXPECT_TRUE(texts.empty()) << step << " succeeded and showed " << ::testing::PrintToString(texts);
    return;
  }
  if (texts.size() != 1) {
    ADD_FAILURE() << step << " failed and showed " << ::testing::PrintToString(texts);
  } else {
    // Besides the coded texts, the store names a file or folder it could not use, and why. And
    // after a failure it could not undo, the store builds its table again before the next step,
    // which may fail as an opening does.
    const std::string& text = texts[0];
    const bool namesTheFault = text.ends_with(": Input/output error.") || text.ends_with("(Input/output error).");
    const bool reloading = text == kFcp005 || text == kFcp010 || text == kFcp012 || text == kInf015;
    EXPECT_TRUE(allowed.count(text) || namesTheFault || reloading) << step << " showed \"" << text << "\"";
  }
}

// A failed opening is no test failure as long as its message is an expected one. It leaves open_
// false, which makes the following steps return at once, so a scenario can list its steps without
// checking each.
bool ScenarioRun::Open() {
  open_ = Fcpopen(0, home_.c_str()) == 0;
  openBatch_ = 0;
  const std::string inUse = "The catalogue in " + home_ + " is in use by another program.";
  // An opening that settles a change left half done writes, and may fail as a write does.
  Shown("opening", !open_, {kFcp005, kFcp010, kFcp011, kFcp012, kInf015, inUse});
  return open_;
}

// The third argument of Fcpadd counts the names still to come: for three names it is 2, 1, 0, and
// the 0 ends the batch. Result 2 is a failure and must show a message; a result other than 0 or 2
// must be silent and leaves told_ as it was.
void ScenarioRun::AddBatch(const std::vector<std::string>& names) {
  if (!open_) return;
  const std::int32_t before = Fcpcount();
  std::vector<std::string> added;
  int more = static_cast<int>(names.size());
  for (const std::string& name : names) {
    const recform record = Record(name);
    const int result = Fcpadd(0, &record, --more);
    if (result == 0) added.push_back(name);
    if (result == 2) told_.NotSureAdded(name, NewRecord(name));
    Shown("an add", result == 2, {kFcp001, kFcp002, kFcp011, kFcp014, kInf016});
  }
  // The batch has ended: its adds stand together, or the store undid them together.
  const bool stood = Fcpcount() - before == static_cast<std::int32_t>(added.size());
  // With 2 records before and 3 adds that returned 0, a count of 5 means they stood. Any other
  // count shows that something was undone but not which names, so every one of them becomes
  // unsure.
  for (const std::string& name : added) {
    if (stood) {
      told_.Added(name, NewRecord(name));
    } else {
      told_.NotSureAdded(name, NewRecord(name));
    }
  }
  openBatch_ = 0;
}

// Passing 1000 each time means the count never reaches 0, so these calls leave the batch open.
// Each name is therefore noted as unsure, even when its add returned 0.
void ScenarioRun::AddInOpenBatch(const std::vector<std::string>& names) {
  if (!open_) return;
  for (const std::string& name : names) {
    const recform record = Record(name);
    const int result = Fcpadd(0, &record, 1000);
    told_.NotSureAdded(name, NewRecord(name));
    Shown("an add", result == 2, {kFcp002, kFcp011, kFcp014, kInf016});
    ++openBatch_;
  }
}

// A nonzero result counts as a failure only if a message was shown; without one it is a refusal,
// such as for an absent name, and told_ stays unchanged. This has to be decided before Shown
// clears the messages.
void ScenarioRun::Delete(const std::string& name) {
  if (!open_) return;
  const int result = Fcpdel(0, name.c_str());
  const bool failed = result != 0 && !messages_.calls().empty();
  if (result == 0) {
    told_.Deleted(name);
  } else if (failed) {
    told_.NotSureDeleted(name);
  }
  openBatch_ = 0;
  Shown("a delete", failed, {kFcp001, kFcp011, kFcp012, kInf015});
}

// One call deletes all the names but answers for each, so a single run may hold sure deletes,
// unsure ones and names left as they were. The views point into names, which must outlive the
// call. The loop stops at the shorter of the two lists, so a wrong number of results fails the
// expectation without reading past the end.
void ScenarioRun::DeleteMany(const std::vector<std::string>& names) {
  if (!open_) return;
  std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<int> results;
  const int result = FcpdelMany(0, views, &results);
  const bool failed = result != 0 && !messages_.calls().empty();
  EXPECT_EQ(results.size(), names.size());
  for (std::size_t i = 0; i < names.size() && i < results.size(); ++i) {
    if (results[i] == 0) told_.Deleted(names[i]);
    if (results[i] == 2) told_.NotSureDeleted(names[i]);
  }
  openBatch_ = 0;
  Shown("a delete of many names", failed, {kFcp001, kFcp011, kFcp012, kInf015});
}

// FcpSeq reports success with 1, where the other calls here use 0. The store is closed and opened
// again even after a failure, so the steps that follow work on what the files hold.
void ScenarioRun::Resequence() {
  if (!open_) return;
  const int result = FcpSeq(0, home_.c_str());
  openBatch_ = 0;
  Shown("a resequence", result != 1, {kFcp001, kFcp005, kFcp011, kFcp012, kInf015});
  Fcpquit();
  Open();
}

void ScenarioRun::Quit() {
  Fcpquit();
  open_ = false;
}

const std::vector<Scenario>& Scenarios() {
  static const std::vector<std::string> nine = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  static const std::vector<std::string> fiftyTwo = [] {
    std::vector<std::string> names;
    for (int i = 0; i < 52; ++i) names.push_back("N" + std::to_string(100 + i));
    return names;
  }();
  // In a catalogue of nine with two records a block, B is in slot 1, in the first of five blocks,
  // and D is in slot 8, alone in the last.
  static const std::vector<Scenario> scenarios = {
      {"opening a new catalogue", true, {}, 0, [](ScenarioRun& run) { run.Open(); }},
      {"opening a catalogue", false, nine, 2, [](ScenarioRun& run) { run.Open(); }},
      {"the first add to a new catalogue", true, {}, 0,
       [](ScenarioRun& run) {
         run.Open();
         run.AddBatch({"FIRST"});
       }},
      {"a single add", false, {"C", "A"}, 0,
       [](ScenarioRun& run) {
         run.Open();
         run.AddBatch({"B"});
       }},
      {"a batch of adds with duplicates", false, {"K", "B"}, 0,
       [](ScenarioRun& run) {
         run.Open();
         // Z comes twice and B is already in the catalogue. If only Z, A and M are taken, the
         // count must rise by 3, from 2 to 5.
         run.AddBatch({"Z", "A", "Z", "M", "B"});
       }},
      {"two batches in a row", false, {"K"}, 0,
       [](ScenarioRun& run) {
         run.Open();
         run.AddBatch({"C", "A"});
         run.AddBatch({"D", "B"});
       }},
      {"a batch that enlarges the table", true, {}, 0,
       [](ScenarioRun& run) {
         run.Open();
         run.AddBatch(fiftyTwo);
       }},
      {"a batch left open at closing", false, {"K"}, 0,
       [](ScenarioRun& run) {
         run.Open();
         // No later add ends this batch; RunSteps closes the store with it still open.
         run.AddInOpenBatch({"A", "Z"});
       }},
      {"a delete across blocks", false, nine, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.Delete("B");
       }},
      {"a delete of the last slot", false, nine, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.Delete("D");
       }},
      {"a delete of the only record", false, {"ONLY"}, 0,
       [](ScenarioRun& run) {
         run.Open();
         run.Delete("ONLY");
       }},
      {"a delete inside an open batch", false, {"K", "B", "Q"}, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.AddInOpenBatch({"Z", "A"});
         run.Delete("K");
         // The single name passes 0 as its count, which ends the batch.
         run.AddBatch({"M"});
       }},
      {"a resequence", false, nine, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.Resequence();
       }},
      {"a resequence inside an open batch", false, {"C", "A"}, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.AddInOpenBatch({"B", "Z"});
         run.Resequence();
       }},
      {"adds, a delete and a resequence", false, {"K", "B"}, 2,
       [](ScenarioRun& run) {
         run.Open();
         run.AddBatch({"Z", "A", "M"});
         run.Delete("B");
         run.Resequence();
         run.AddBatch({"C"});
       }},
  };
  return scenarios;
}

namespace {

// Forty names whose slot order is not their sorted order, so that a table whose slot numbers no
// longer match the file pairs names with other names' records.
const std::vector<std::string>& Forty() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    // 17 and 40 share no factor, so each number from 100 to 139 comes up exactly once: slots 0 to
    // 3 hold K100, K117, K134 and K111.
    for (int slot = 0; slot < 40; ++slot) all.push_back("K" + std::to_string(100 + slot * 17 % 40));
    return all;
  }();
  return names;
}

// The names the delete scenarios delete, by their slot before any delete, in the order deleted:
// the last slot, the first, two neighbours, one between, and the one that is then the last.
const std::vector<std::string>& SixOfForty() {
  // In order, these are K123, K100, K120, K137, K139 and K106. Scenarios pick them by index, so a
  // change of order here changes what those delete.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> six;
    for (int slot : {39, 0, 20, 21, 7, 38}) six.push_back(Forty()[static_cast<std::size_t>(slot)]);
    return six;
  }();
  return names;
}

}  // namespace

const std::vector<Scenario>& DeleteScenarios() {
  const auto sixDeletes = [](ScenarioRun& run) {
    run.Open();
    for (const std::string& name : SixOfForty()) run.Delete(name);
  };
  static const std::vector<Scenario> scenarios = {
      {"six deletes of forty names, four records a block", false, Forty(), 4, sixDeletes, true},
      {"six deletes of forty names, in one block each", false, Forty(), 0, sixDeletes, true},
      {"deletes of forty names inside an open batch", false, Forty(), 4,
       [](ScenarioRun& run) {
         run.Open();
         run.AddInOpenBatch({"Z1", "Z2"});
         run.Delete(SixOfForty()[1]);
         run.AddInOpenBatch({"Z3"});
         run.Delete(SixOfForty()[2]);
         run.Delete(SixOfForty()[3]);
         run.Delete("Z1");
         run.AddBatch({"Z4"});
       },
       true},
      {"one pass deleting six of forty names, repeated and absent ones, four records a block", false, Forty(), 4,
       [](ScenarioRun& run) {
         run.Open();
         std::vector<std::string> names = SixOfForty();
         // The pass becomes K123, K100, K139, Q999, K120, K137, K139, K106: K139 is met a second
         // time after its delete, and Q999 is in no catalogue.
         names.insert(names.begin() + 2, {SixOfForty()[4], "Q999"});
         run.DeleteMany(names);
       },
       true},
      {"one pass deleting names of forty inside an open batch", false, Forty(), 8,
       [](ScenarioRun& run) {
         run.Open();
         run.AddInOpenBatch({"Z1", "Z2"});
         // Z1 was added in the batch still open, so this pass mixes records from the starting
         // files with a new one.
         run.DeleteMany({SixOfForty()[1], "Z1", SixOfForty()[2], SixOfForty()[3], SixOfForty()[0]});
         run.AddBatch({"Z4"});
       },
       true},
  };
  return scenarios;
}

// K133 is in slot 9 of the forty names and not among the six deleted, so this delete has a record
// to remove; AFTER is a name no scenario uses.
void WorkOnAfterAFailure(ScenarioRun& run) {
  run.Delete("K133");
  run.AddBatch({"AFTER"});
}

const Scenario& OneDeleteOfForty() {
  static const Scenario scenario = {"a delete of the first of forty names, then of one near the end", false, Forty(), 8,
                                    [](ScenarioRun& run) {
                                      run.Open();
                                      run.Delete(SixOfForty()[1]);
                                      run.Delete(SixOfForty()[5]);
                                    },
                                    true};
  return scenario;
}

// Everything under home is removed first, so it must be a folder of the test's own and not open in
// the store. The files are written directly, not through the store: the records in slot order, and
// an index file that holds only their count.
Told PrepareCatalogue(const Scenario& scenario, const std::string& home) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  if (scenario.fresh) return Told{};
  WriteFile(home + "/compfile.dat", SlotRecords(scenario.catalogue));
  WriteFile(home + "/compfile.idx", CountBytes(static_cast<std::int32_t>(scenario.catalogue.size())));
  return Told::Catalogue(scenario.catalogue);
}

// The block size is set before the steps open the store. afterwards, which may be empty, runs
// while the store is still as the steps left it, and before neverTwice is applied to told; that
// stricter rule therefore reaches only the checks made after this returns.
void RunSteps(const Scenario& scenario, Told& told, MessageRecorder& messages, const std::string& home,
              const std::function<void(ScenarioRun&)>& afterwards) {
  SetStoreBlockRecords(scenario.blockRecords);
  ScenarioRun run(told, messages, home);
  scenario.steps(run);
  if (afterwards) afterwards(run);
  run.Quit();
  if (scenario.neverTwice) told.twiceAllowed = false;
  SetStoreBlockRecords(0);
}
