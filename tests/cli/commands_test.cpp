/*
 * Runs the tool's commands in-process against a fresh catalogue folder and compares exit code,
 * standard output, standard error and, where records matter, the bytes of compfile.dat and
 * compfile.idx. The aliases of CliTest give each group of tests its own suite name while sharing
 * one fixture. Run puts --home and the test's folder before the arguments; RunConfigured leaves
 * the choice of folder to the test. Many tests keep their cases in a table, and in some of them
 * the rows share one catalogue, so their order matters. The exit codes seen are 0 for done, 1 for
 * a name skipped or not catalogued, 2 for a failure and 64 for wrong usage.
 */
#include <cerrno>
#include <streambuf>
#include <string>
#include <vector>

#include "shell/fcprec.h"
#include "store/FCP.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/typed_names.h"

namespace {

using CliAdd = CliTest;

// The folder part of a path plays no role in the name, an 8.3 name is stored in capitals and its
// extension is cut to three characters, so photo.jpeg becomes PHOTO with JPE. The output still
// gives the path as it was typed.
TEST_F(CliAdd, MakesEachRecordAsTheAddFilesDialogDoes) {
  RunResult run = Run({"add", "--date", "03/06/96", "/srv/pics/sunset.gif", "photo.jpeg", "a.b.c", "README"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "added\tSUNSET\t/srv/pics/sunset.gif\nadded\tPHOTO\tphoto.jpeg\nadded\ta.b.c\ta.b.c\nadded\tREADME\tREADME\n");
  EXPECT_EQ(run.err, "");
  // Slots in the order of adding, every byte of each record as the dialog writes it; a.b.c, with
  // two dots, is a full name and never the record A.
  EXPECT_EQ(Data(), Record("SUNSET", "GIF", "03/06/96") + Record("PHOTO", "JPE", "03/06/96") +
                        Record("README", "", "03/06/96"));
  // Four names were added, yet the index counts three: it covers the 8.3 records of the data file,
  // and a.b.c is kept outside both.
  EXPECT_EQ(Index(), Count(3));
}

// An 8.3 name is known by its base alone, so SUNSET.PNG is a duplicate of sunset.gif. The base
// verylongname has 12 characters and is taken as a full name, while pics/ has nothing after its
// last slash and so no name at all.
TEST_F(CliAdd, ReportsDuplicatesAndSkipsWhatNamesNoFile) {
  ASSERT_EQ(Run({"add", "--date", "01/02/03", "sunset.gif"}).code, 0);
  RunResult run = Run({"add", "--date", "03/06/96", "SUNSET.PNG", "new.gif", "NEW.JPG", "verylongname.png", "pics/"});
  EXPECT_EQ(run.code, 1);  // a skipped file is a file not catalogued; a duplicate is not an error
  EXPECT_EQ(run.out,
            "duplicate\tSUNSET\tSUNSET.PNG\n"
            "added\tNEW\tnew.gif\n"
            "duplicate\tNEW\tNEW.JPG\n"  // a name added earlier in the same batch is a duplicate too
            "added\tverylongname.png\tverylongname.png\n"
            "skipped\t\tempty name\tpics/\n");
  // A duplicate leaves the stored record as it was: SUNSET keeps GIF and its first date, 01/02/03.
  EXPECT_EQ(Data(), Record("SUNSET", "GIF", "01/02/03") + Record("NEW", "GIF", "03/06/96"));
  EXPECT_EQ(Index(), Count(2));
}

TEST_F(CliAdd, TheLastRecordHandedOverEndsTheBatchWhateverFollows) {
  // Skipped files after the last record must not leave the batch open: its count is on disk.
  RunResult run = Run({"add", "--date", "03/06/96", "b.gif", "a.gif", "pics/", "x/"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(Index(), Count(2));
  // The list is sorted by name, although b.gif was added first and holds the first slot.
  EXPECT_EQ(Run({"list"}).out, "A\nB\n");
}

// Today's date as the dialog stamps it.
std::string Today() {
  // Zeroed first, so that the date is read from a record with no stray bytes. Turning it into a
  // string stops at the terminator.
  recform stamped{};
  StampRecord(stamped);
  return stamped.date;
}

TEST_F(CliAdd, TakesTodayWithoutADate) {
  // Today is taken before and after the command, because midnight may pass while it runs; the
  // stamped date has to match one of the two.
  std::string before = Today();
  ASSERT_EQ(Run({"add", "x.gif"}).code, 0);
  std::string after = Today();
  std::string data = Data();
  // Asserted before the record is cut up, since substr throws when it starts beyond the end. The
  // date begins at byte 13, after 9 bytes of name and 4 of extension.
  ASSERT_EQ(data.size(), 30u);
  std::string date = data.substr(13, 8);
  EXPECT_TRUE(date == before || date == after) << date;
  EXPECT_EQ(data.substr(21), std::string(9, '\0'));  // the terminator, then p1 and p2
}

using CliCheck = CliTest;

// With --name the answer rests on the catalogue name and no file needs to exist, so
// /elsewhere/sunset.png is present through sunset.gif.
TEST_F(CliCheck, AnswersForEachFileAndExitsOneWhenAnyIsAbsent) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "sunset.gif", "ABCDEFGH.gif"}).code, 0);
  // A path without a name, pics/, is absent with an empty name column here, whereas add reports it
  // as skipped. The text .gif has no base before its dot and is looked up as a full name.
  struct Case {
    std::vector<std::string> files;
    int code;
    const char* out;
  } cases[] = {
      {{"/elsewhere/sunset.png", "abcdefgh"}, 0, "present\tSUNSET\t/elsewhere/sunset.png\npresent\tABCDEFGH\tabcdefgh\n"},
      {{"sunset.gif", "moon.gif"}, 1, "present\tSUNSET\tsunset.gif\nabsent\tMOON\tmoon.gif\n"},
      // Cut to 8 it would be ABCDEFGH, another file's name.
      {{"abcdefghij.gif"}, 1, "absent\tabcdefghij.gif\tabcdefghij.gif\n"},
      {{".gif"}, 1, "absent\t.gif\t.gif\n"},
      {{"pics/"}, 1, "absent\t\tpics/\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"check", "--name"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    RunResult run = Run(args);
    EXPECT_EQ(run.code, c.code) << c.out;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// The fixture makes the folder but no catalogue files, so this also shows that files not yet made
// count as an empty catalogue, not as a failure with code 2.
TEST_F(CliCheck, AnEmptyCatalogueHasNothing) {
  RunResult run = Run({"check", "--name", "sunset.gif"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "absent\tSUNSET\tsunset.gif\n");
}

using CliInfo = CliTest;

TEST_F(CliInfo, ShowsTheStoredRecordOfAnEightThreeNameFoundByTheSearchKey) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "sunset.gif", "ABCDEFGH.png", "README"}).code, 0);
  struct Case {
    const char* name;
    const char* out;
  } cases[] = {
      {"sunset.jpg", "SUNSET\tGIF\t03/06/96\n"},
      {"abcdefgh.jpeg", "ABCDEFGH\tPNG\t03/06/96\n"},
      {"readme", "README\t\t03/06/96\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run({"info", c.name});
    EXPECT_EQ(run.code, 0) << c.name;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(CliInfo, FindsAndListsWhatTheSearchDialogFindsAndListsForEveryTypedName) {
  std::vector<std::string> add = {"add", "--date", "03/06/96"};
  // The 8.3 names get an extension to be added with, while the full names are passed as they are.
  for (const char* name : typed_names::kEightThree) add.push_back(std::string(name) + ".gif");
  for (const char* name : typed_names::kFull) add.push_back(name);
  ASSERT_EQ(Run(add).code, 0);
  for (const typed_names::Case& c : typed_names::kCases) {
    RunResult run = Run({"info", c.text});
    // A null found means that the dialog finds nothing, for which info exits 1.
    EXPECT_EQ(run.code, c.found ? 0 : 1) << c.text;
    if (c.found) {
      EXPECT_EQ(run.out.substr(0, run.out.find('\t')), c.found) << c.text;
    }
    // With -n 1 the list gives the first name at or after the typed text. Past the last name it
    // prints nothing and still exits 0, unlike info.
    RunResult listed = Run({"list", "-n", "1", c.text});
    EXPECT_EQ(listed.code, 0) << c.text;
    EXPECT_EQ(listed.out, c.listed ? std::string(c.listed) + "\n" : "") << c.text;
  }
}

// A record that only another program could have made, under a key that is no file name, is found
// by the key rule's key as the Search dialog finds it with Fcpget.
TEST_F(CliInfo, FindsARecordUnderAKeyThatIsNoFileNameAsTheSearchDialogDoes) {
  // Written straight into the files, because add would take x/y as a path and catalogue Y.
  WriteCatalogue({Record("X/Y", "GIF", "03/06/96"), Record("A:B", "", "03/07/96")});
  struct Case {
    const char* typed;
    const char* out;
  } cases[] = {
      {"x/y", "X/Y\tGIF\t03/06/96\n"},
      {"x/y.png", "X/Y\tGIF\t03/06/96\n"},
      {"a:b", "A:B\t\t03/07/96\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run({"info", c.typed});
    EXPECT_EQ(run.code, 0) << c.typed;
    EXPECT_EQ(run.out, c.out) << c.typed;
  }
}

TEST_F(CliInfo, ExitsOneForANameNotCatalogued) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "sunset.gif", "ABCDEFGH.png"}).code, 0);
  // The message names the key that was looked up, so moon appears as MOON. A full name keeps the
  // case in which it was typed.
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {
      {"moon", "tavrolin-cli: MOON is not catalogued\n"},
      // Never cut to 8 characters, which would answer for ABCDEFGH.
      {"abcdefghij", "tavrolin-cli: abcdefghij is not catalogued\n"},
      {"..", "tavrolin-cli: .. is not catalogued\n"},  // the empty key: the text is named
  };
  for (const Case& c : cases) {
    RunResult run = Run({"info", c.name});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.said);
  }
}

TEST_F(CliInfo, PrintsABadRecordUnderItsCatalogueNameAndNoBytesBehindItsFields) {
  // No terminator in any field: nothing beyond a field's width may be printed.
  std::string bad(30, 'X');
  // The last 8 bytes, p1 and p2, are zeroed; the 22 before them stay X, which fills name,
  // extension and date up to their last byte.
  bad.replace(22, 8, std::string(8, '\0'));
  WriteCatalogue({bad});
  RunResult run = Run({"info", "BADREC"});
  EXPECT_EQ(run.code, 0);
  // BADREC stands in for a name that cannot be read. The other two are printed at their full
  // widths, 4 and 9 characters, and stop there.
  EXPECT_EQ(run.out, "BADREC\tXXXX\tXXXXXXXXX\n");
}

using CliList = CliTest;

TEST_F(CliList, ListsFromAKeyInCatalogueOrder) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "moon.gif", "sun.gif", "sunset.gif", "apple.gif", "zebra.gif"}).code, 0);
  // The start key need not be catalogued: sunr falls between SUN and SUNSET, so the list begins at
  // SUNSET. An extension in the key is dropped, as moon.gif shows, and an empty list still exits
  // 0.
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"list"}, "APPLE\nMOON\nSUN\nSUNSET\nZEBRA\n"},
      {{"list", "sun"}, "SUN\nSUNSET\nZEBRA\n"},          // the key itself first
      {{"list", "sunr"}, "SUNSET\nZEBRA\n"},              // not a prefix filter
      {{"list", "moon.gif", "-n", "2"}, "MOON\nSUN\n"},
      {{"list", "-n", "0"}, ""},
      {{"list", "-n", "99"}, "APPLE\nMOON\nSUN\nSUNSET\nZEBRA\n"},
      {{"list", "zz"}, ""},
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.code, 0) << c.out;
    EXPECT_EQ(run.out, c.out);
  }
}

// A text that starts with "." is the Search dialog's: the empty key where only 8.3 names are
// catalogued, so the listing starts at the first name; a full name where full names are.
TEST_F(CliList, ADotFirstStartsWhereTheSearchDialogStarts) {
  // The ./ keeps -a.gif from being read as an option; the name stored is -A.
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "(b).gif", "./-a.gif", "c.gif"}).code, 0);
  EXPECT_EQ(Run({"list", ".gif"}).out, "(B)\n-A\nC\n");
  EXPECT_EQ(Run({"info", ".gif"}).code, 1);
  ASSERT_EQ(Run({"add", "--date", "03/06/96", ".profile"}).code, 0);
  // One full name in the catalogue changes how the same text is read. As a full name, .gif sorts
  // after (B) and -A, since "(" and "-" come before "." in ASCII, and before .profile, so the list
  // now starts there.
  EXPECT_EQ(Run({"list", ".gif"}).out, ".profile\nC\n");
  // A full name is found whatever the case typed, and printed as it was stored. Its one dot comes
  // first, so it has no extension.
  EXPECT_EQ(Run({"info", ".PROFILE"}).out, ".profile\t\t03/06/96\n");
}

TEST_F(CliList, AnEmptyCatalogueListsNothing) {
  RunResult run = Run({"list"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
}

// Two adds with different dates show that the date belongs to the record. Full and 8.3 names are
// merged into one order that ignores case, which puts a.b.c before MOON.
TEST_F(CliList, LongWritesEachEntrysRecordSoThatTheCatalogueCanBeReadBack) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "moon.gif", "README", "a.b.c"}).code, 0);
  ASSERT_EQ(Run({"add", "--date", "12/31/99", "sun.jpeg"}).code, 0);
  RunResult run = Run({"list", "--long"});
  EXPECT_EQ(run.code, 0);
  // a.b.c is a full name: its extension is what follows its last ".", whole.
  EXPECT_EQ(run.out, "a.b.c\tc\t03/06/96\nMOON\tGIF\t03/06/96\nREADME\t\t03/06/96\nSUN\tJPE\t12/31/99\n");
  // No name starts with N, so the list begins at the next one, README, and -n 1 ends it there.
  EXPECT_EQ(Run({"list", "-l", "n", "-n", "1"}).out, "README\t\t03/06/96\n");
}

using CliJson = CliTest;

TEST_F(CliJson, EveryCommandWritesOneObjectALine) {
  // The rows run in turn on one catalogue and build on each other. The first adds two entries, SUN
  // and a"b.png, which count gives as 2; delete then removes a"b.png, found despite its capitals,
  // and resequence is left with 1.
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"add", "--date", "03/06/96", "sun.gif", "a\"b.png", "sun.jpg", "pics/"},
       R"({"outcome":"added","name":"SUN","path":"sun.gif"})" "\n"
       R"({"outcome":"added","name":"a\"b.png","path":"a\"b.png"})" "\n"  // '"' is no 8.3 character
       R"({"outcome":"duplicate","name":"SUN","path":"sun.jpg"})" "\n"
       R"({"outcome":"skipped","name":"","reason":"empty name","path":"pics/"})" "\n"},
      {{"check", "--name", "/p/sun.gif", "moon"},
       R"({"outcome":"present","name":"SUN","path":"/p/sun.gif"})" "\n"
       R"({"outcome":"absent","name":"MOON","path":"moon"})" "\n"},
      // --new writes the paths alone as lines, but an object keeps its verdict.
      {{"check", "--name", "--new", "/p/sun.gif", "moon"}, R"({"outcome":"absent","name":"MOON","path":"moon"})" "\n"},
      // Dates are ISO 8601 in JSON, MM/DD/YY as the window shows them in lines.
      {{"info", "sun"}, R"({"name":"SUN","ext":"GIF","date":"1996-03-06"})" "\n"},
      {{"list"}, R"({"name":"a\"b.png"})" "\n" R"({"name":"SUN"})" "\n"},
      {{"list", "--long", "s"}, R"({"name":"SUN","ext":"GIF","date":"1996-03-06"})" "\n"},
      {{"count"}, R"({"count":2})" "\n"},
      {{"delete", "A\"B.PNG", "moon"},
       R"({"outcome":"deleted","name":"a\"b.png"})" "\n" R"({"outcome":"not found","name":"MOON"})" "\n"},
      {{"resequence"}, R"({"outcome":"resequenced","count":1})" "\n"},
  };
  for (const Case& c : cases) {
    // The option goes before the command here, so it is tested as one common to all the commands
    // in the table.
    std::vector<std::string> args{"--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = Run(args);
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliJson, ADateThatIsNoDayIsWrittenAsItIsStored) {
  // The records are written directly, since add refuses a --date that is no day. 02/29/00 is one,
  // because 2000 was a leap year, and is written in ISO form.
  WriteCatalogue({Record("DAMAGED", "JPG", "12/35/26"), Record("FINE", "JPG", "02/29/00")});
  EXPECT_EQ(Run({"--json", "list", "-l"}).out,
            R"({"name":"DAMAGED","ext":"JPG","date":"12/35/26"})" "\n"
            R"({"name":"FINE","ext":"JPG","date":"2000-02-29"})" "\n");
}

using CliQuiet = CliTest;

// -q leaves the exit code, and the messages of errors, as the only answer.
TEST_F(CliQuiet, WritesNoResultsButKeepsTheExitCodeAndErrors) {
  ASSERT_EQ(Run({"add", home.write("a/sun.gif", "a picture")}).code, 0);
  // Same name as the picture just added but other contents, for the row that adds it again; that
  // still exits 0.
  home.write("pics/sun.gif", "another picture");
  // The rows share one catalogue: moon.gif is added in the first and deleted near the end, where
  // star, which was not added, makes the exit code 1. For info the usual "is not catalogued"
  // message is silenced too, as it is an answer and not an error.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"add", "moon.gif", "a-name-far-too-long-for-anything-but-a-full-name.gif"}, 0, ""},
      {{"add", home.host("pics/sun.gif")}, 0, ""},  // another picture of the name
      {{"check", "--name", "sun.gif"}, 0, ""},
      {{"check", "--name", "--new", "sun.gif", "star.gif"}, 1, ""},
      {{"check", "--name", "--new", "-0", "sun.gif"}, 0, ""},
      {{"info", "star"}, 1, ""},  // the answer, which the exit code gives
      {{"check", home.host("pics")}, 64,  // errors are still said
       "tavrolin-cli: " + home.host("pics") + " is a folder (give -r to take the files in it)\n"
       "Run with --help for more information.\n"},
      {{"list", "-l"}, 0, ""},
      {{"delete", "moon", "star"}, 1, ""},
      {{"resequence"}, 0, ""},
      {{"count"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = Run(args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
  // Asking for no results and for results as JSON contradict each other, so the pair is a usage
  // error.
  EXPECT_EQ(Run({"-q", "--json", "count"}).code, 64);
  // Read without -q to show that the silent commands did their work: moon is gone, and the long
  // name and SUN remain.
  EXPECT_EQ(Run({"list"}).out, "a-name-far-too-long-for-anything-but-a-full-name.gif\nSUN\n");
}

// Each --exclude takes one GLOB, so that the FILEs after it stay FILEs.
TEST_F(CliTest, ExcludeIsRepeatedOneGlobAtATime) {
  // Both spellings are covered, the pattern as a word of its own and joined by "=". If the option
  // took several words, x.tmp and the files after it would be swallowed as patterns.
  RunResult run = Run({"add", "--exclude", "*.tmp", "--exclude=*.THM", "x.tmp", "y.THM", "z.jpg"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "added\tZ\tz.jpg\n");
  // x.tmp is absent, which also confirms that the add above passed it over.
  EXPECT_EQ(Run({"check", "--name", "--exclude", "z*", "z.jpg", "x.tmp"}).out, "absent\tX\tx.tmp\n");
}

// An output that takes nothing, as a full disk does.
class FullDisk : public std::streambuf {
 protected:
  // This buffer has no room of its own, so a single character written to the stream arrives here.
  // Returning eof marks the stream as failed, and errno supplies the reason that the tool's
  // message prints.
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  // Blocks of text arrive here. Taking 0 characters counts as a failed write, just as eof does
  // above.
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

// Its output lost from the first line on, add still adds every batch, as the message says.
TEST_F(CliTest, AnAddWhoseOutputFailsStillAddsEveryBatch) {
  std::string names;
  // Gives N100000 to N110049, 10050 different names of 7 characters, so all are 8.3 names and none
  // is a duplicate.
  for (int i = 0; i < 10050; ++i) names += "N" + std::to_string(100000 + i) + "\n";
  // The call is put together by hand because the fixture's Run collects output in a string stream,
  // which would not fail. argv points into these strings, so they have to outlive the call.
  const std::vector<std::string> words{"tavrolin-cli", "--home", cat, "add", "-"};
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::istringstream in(names);
  FullDisk full;
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err), 2);
  EXPECT_EQ(err.str(),
            "tavrolin-cli: cannot write the output: No space left on device\n"
            "tavrolin-cli: the command went on to its end and made its changes, but not all of them were reported\n");
  // Counted through a fresh run with a working output, so the number comes from the catalogue and
  // not from what the failed run reported.
  EXPECT_EQ(Run({"count"}).out, "10050\n");
}

using CliDelete = CliTest;

// The extension plays no part in deleting an 8.3 name, so c.jpg removes the record made from
// c.gif. Names not found are reported and make the exit code 1, but the others are still deleted.
TEST_F(CliDelete, DeletesEachNameAndItsRecord) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "a.gif", "c.gif", "b.gif", "ABCDEFGH.gif"}).code, 0);
  RunResult run = Run({"delete", "c.jpg", "ABCDEFGHIJ", "nope"});
  EXPECT_EQ(run.code, 1);
  // A long name is not cut: ABCDEFGH is another file's entry and stays.
  EXPECT_EQ(run.out, "deleted\tC\nnot found\tABCDEFGHIJ\nnot found\tNOPE\n");
  EXPECT_EQ(Index(), Count(3));
  // C held the second slot; the records behind it have moved up and kept the order of adding. The
  // comparison covers the three counted records, 3 * 30 = 90 bytes, and says nothing of what may
  // follow them.
  EXPECT_EQ(Data().substr(0, 90),
            Record("A", "GIF", "03/06/96") + Record("B", "GIF", "03/06/96") + Record("ABCDEFGH", "GIF", "03/06/96"));

  run = Run({"delete", "a", "b"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "deleted\tA\ndeleted\tB\n");
  EXPECT_EQ(Run({"list"}).out, "ABCDEFGH\n");
}

TEST_F(CliDelete, DeletesOneOfSeveralBadRecordsAtATime) {
  // A record with an empty name is listed as BADREC, so two entries share that name here. One
  // delete takes one of them, and the other has to stay.
  WriteCatalogue({Record("", "", "03/06/96"), Record("A", "", "03/06/96"), Record("", "", "03/06/96")});
  EXPECT_EQ(Run({"delete", "badrec"}).out, "deleted\tBADREC\n");
  EXPECT_EQ(Run({"list"}).out, "A\nBADREC\n");
}

using CliMaintenance = CliTest;

TEST_F(CliMaintenance, ResequenceRewritesTheDataFileInSortedOrder) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "c.gif", "a.gif", "b.gif", "Beach day 15.png"}).code, 0);
  RunResult run = Run({"resequence"});
  EXPECT_EQ(run.code, 0);
  // The count is of every entry, as count gives it, though only the 8.3 names are rewritten.
  EXPECT_EQ(run.out, "resequenced\t4\n");
  // The slots were C, A, B in the order of adding and now follow the names. Beach day 15.png has
  // no record in this file, but the list still shows it in its place.
  EXPECT_EQ(Data(), Record("A", "GIF", "03/06/96") + Record("B", "GIF", "03/06/96") + Record("C", "GIF", "03/06/96"));
  EXPECT_EQ(Run({"list"}).out, "A\nB\nBeach day 15.png\nC\n");
}

// The catalogue files do not exist yet, and that is no error: the result is a count of 0 and exit
// code 0.
TEST_F(CliMaintenance, ResequenceOfAnEmptyCatalogueDoesNothing) {
  RunResult run = Run({"resequence"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "resequenced\t0\n");
}

TEST_F(CliMaintenance, CountPrintsTheNumberOfEntries) {
  EXPECT_EQ(Run({"count"}).out, "0\n");
  ASSERT_EQ(Run({"add", "a", "b"}).code, 0);
  RunResult run = Run({"count"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "2\n");
}

using CliCatalogue = CliTest;

TEST_F(CliCatalogue, AMissingFolderExitsTwoWithTheStoreMessage) {
  std::string missing = home.host("missing");
  for (const char* command : {"count", "add", "list"}) {
    // RunConfigured is used so that the missing folder is the one --home given. add needs a file
    // as well, or it would end as a usage error with 64 before the folder is tried.
    std::vector<std::string> args{"--home", missing, command};
    if (std::string(command) == "add") args.push_back("a.gif");
    RunResult run = RunConfigured(args);
    EXPECT_EQ(run.code, 2) << command;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "TavroLin: FCP005 error reopening data file\n"
                       "tavrolin-cli: cannot open " + missing + ": No such file or directory\n");
  }
  // Even add does not create the folder, so a mistyped --home leaves nothing behind.
  EXPECT_FALSE(home.exists("missing"));
}

TEST_F(CliCatalogue, AFailedOpeningSaysWhichPathAndWhy) {
  const std::string file = home.write("plain.txt", "");
  // Opening a folder for writing fails with EISDIR, which is the reason expected in the row that
  // runs add on it.
  home.mkdir("cat/compfile.dat");  // a folder where the data file should be
  struct Case {
    std::string folder;
    const char* command;
    std::string said;
  } cases[] = {
      {file, "count", "tavrolin-cli: cannot open " + file + ": Not a directory\n"},
      {file, "add", "tavrolin-cli: cannot open " + file + ": Not a directory\n"},
      {cat, "add", "tavrolin-cli: cannot open " + cat + "/compfile.dat: Is a directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--home", c.folder, c.command};
    if (std::string(c.command) == "add") args.push_back("a.gif");
    RunResult run = RunConfigured(args);
    EXPECT_EQ(run.code, 2) << c.said;
    // rfind with position 0 looks at the start alone, so this asks whether the text begins with
    // the prefix.
    EXPECT_EQ(run.err.rfind("TavroLin: ", 0), 0u) << run.err;  // the store's own text first
    // What follows the first line must be exactly the tool's message, which names the path that
    // failed: the folder given, or the data file inside it.
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), c.said);
  }
}

TEST_F(CliCatalogue, WithoutHomeTheConfiguredHomeDirectoryIsUsed) {
  // The settings file lies in the test's own home, and its homedir names the folder that Index and
  // Run look at, so both show the entry added without --home.
  home.write(".config/tavrolin/TAVROLIN.INI", "[TavroLin]\nhomedir=" + cat + "\n");
  ASSERT_EQ(RunConfigured({"add", "a.gif"}).code, 0);
  EXPECT_EQ(Index(), Count(1));
  EXPECT_EQ(Run({"count"}).out, "1\n");
}

TEST_F(CliCatalogue, TheDefaultHomeDirectoryIsTavroInTheHomeFolder) {
  // Made beforehand, because a missing folder is an error. There is no settings file in this home,
  // so the default applies.
  home.mkdir("tavro");
  ASSERT_EQ(RunConfigured({"add", "a.gif"}).code, 0);
  EXPECT_EQ(home.read("tavro/compfile.idx"), Count(1));
}

TEST_F(CliCatalogue, HomeMayFollowTheCommand) {
  RunResult run = RunConfigured({"count", "--home", cat});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "0\n");
}

using CliArguments = CliTest;

TEST_F(CliArguments, UsageErrorsExit64AndOpenNothing) {
  // None of the rows that run a real command points at an existing folder, so one that got as far
  // as opening the catalogue would exit 2, not 64. 02/30/96 has the right form but is no day,
  // while 3/6/96 lacks its leading zeros.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"add"},
      {"add", "--date", "02/30/96", "a.gif"},
      {"add", "--date", "3/6/96", "a.gif"},
      {"info"},
      {"info", "a", "b"},
      {"list", "-n", "-1"},
      {"list", "-n", "many"},
      {"delete"},
      {"count", "extra"},
      {"--home", "", "count"},
      {"--nonsense", "count"},
      {"--wait", "-1", "count"},
      {"--wait", "soon", "count"},
      {"check", "--new"},
      {"list", "--new"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // The brackets make an empty argument visible in a failure message, as [].
    for (const auto& arg : args) shown += "[" + arg + "]";
    RunResult run = RunConfigured(args);
    EXPECT_EQ(run.code, 64) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("tavrolin-cli: ", 0), 0u) << shown << run.err;
  }
  EXPECT_FALSE(home.exists("tavro"));
}

TEST_F(CliArguments, AnUnknownCommandOrOptionNamesItself) {
  // said is a part of the message. With --home /x before it, the command at fault is chek: the
  // option's value must not be mistaken for the command.
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"frobnicate"}, "tavrolin-cli: unknown command \"frobnicate\"\n"},
      {{"--home", "/x", "chek", "a.gif"}, "tavrolin-cli: unknown command \"chek\"\n"},
      {{"--nonsense", "count"}, "--nonsense"},
      {{"check", "--recurse", "a.gif"}, "--recurse"},
      {{}, "A subcommand is required"},  // there is nothing else to name
  };
  for (const Case& c : cases) {
    RunResult run = RunConfigured(c.args);
    EXPECT_EQ(run.code, 64) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

// The option is given in seconds, fractions allowed, and the store keeps milliseconds: 2.5 becomes
// 2500. Without it the wait is 5000.
TEST_F(CliArguments, WaitSetsHowLongAWriterWaitsForTheLock) {
  struct Case {
    std::vector<std::string> args;
    int milliseconds;
  } cases[] = {
      {{"count"}, 5000},
      {{"--wait", "0", "count"}, 0},
      {{"count", "--wait", "2.5"}, 2500},
      {{"--wait", "60", "add", "a.gif"}, 60000},
  };
  for (const Case& c : cases) {
    // A value that no row expects, so that a match below proves the command set the wait itself,
    // the default included, and did not inherit it from the row before.
    FcpSetLockWait(1);
    EXPECT_EQ(Run(c.args).code, 0);
    EXPECT_EQ(FcpLockWait(), c.milliseconds) << c.milliseconds;
  }
  // The wait outlives a command because the tool runs inside the test process, so the default is
  // put back for whatever runs next.
  FcpSetLockWait(5000);
}

TEST_F(CliArguments, HelpAndVersionGoToStandardOutput) {
  RunResult help = RunConfigured({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Exit codes: 0 done; 1 a file new to the catalogue"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  RunResult addHelp = RunConfigured({"add", "--help"});
  EXPECT_EQ(addHelp.code, 0);
  EXPECT_NE(addHelp.out.find("--date"), std::string::npos) << addHelp.out;

  RunResult version = RunConfigured({"--version"});
  EXPECT_EQ(version.code, 0);
  // TAVROLIN_VERSION has to be a string literal, as the compiler joins it with the text on either
  // side.
  EXPECT_EQ(version.out, "tavrolin-cli " TAVROLIN_VERSION "\n");
  // Asking for help or the version leaves the default catalogue folder unmade.
  EXPECT_FALSE(home.exists("tavro"));
}

}  // namespace
