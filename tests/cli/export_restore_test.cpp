#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/export_file.h"
#include "cli/message_log.h"
#include "tests/cli/cli_fixture.h"

namespace {

class CliExportRestore : public CliTest {
 protected:
  CliExportRestore() : other(home.mkdir("other")) {}

  // A catalogue of both kinds: 8.3 records written as the window program writes them, with odd
  // dates and no fingerprints, and names added from files (fingerprinted) and without them.
  void FillSource() {
    WriteCatalogue({Record("ZEBRA", "JPG", "02/29/00"), Record("OLD", "", "12/31/68"), Record("A1", "GIF", "01/01/69")});
    const std::string sun = home.write("pics/sun.gif", "sunshine");
    const std::string beach = home.write("pics/Beach day 15.png", "sand");
    const std::string accents = home.write("pics/café.déjà.vu.jpeg", "croissant");
    const std::string tarball = home.write("pics/a.b.c.tar.gz", "");
    ASSERT_EQ(Run({"add", "--date", "07/04/76", sun, beach, accents, tarball, "No file here.jpg", "MISSING.TXT",
                   "tab\there.jpg", "bad\xff byte.jpg"})
                  .code,
              0);
  }

  // tavrolin-cli --home <other> args...
  RunResult RunOther(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"--home", other});
    return RunConfigured(std::move(args), input);
  }

  std::string Files(const std::string& folder) const {
    std::string all;
    for (const char* file : {"compfile.dat", "compfile.idx", "compfile.db"}) {
      if (home.exists(folder + "/" + file)) all += home.read(folder + "/" + file) + '|';
    }
    return all;
  }

  std::string other;
};

TEST_F(CliExportRestore, AnEmptyCatalogueRestoredFromAnExportListsTheSameAndExportsTheSame) {
  FillSource();
  const RunResult exported = Run({"export"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(exported.out.substr(0, 22), "{\"tavrolin_export\":1}\n");

  const RunResult restored = RunOther({"restore", "-"}, exported.out);
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.err, "");
  EXPECT_EQ(restored.out,
            "restored\ta.b.c.tar.gz\nrestored\tA1\nrestored\tbad\xff byte.jpg\nrestored\tBeach day 15.png\n"
            "restored\tcafé.déjà.vu.jpeg\nrestored\tMISSING\nrestored\tNo file here.jpg\nrestored\tOLD\n"
            "restored\tSUN\nrestored\ttab\\there.jpg\nrestored\tZEBRA\n");

  for (std::vector<std::string> command : {std::vector<std::string>{"list", "-l"},
                                           std::vector<std::string>{"--json", "list", "-l"},
                                           std::vector<std::string>{"export"}}) {
    const RunResult source = Run(command), copy = RunOther(command);
    EXPECT_EQ(copy.code, 0);
    EXPECT_EQ(copy.out, source.out) << command.back();
  }
  // The dates and fingerprints are the export's, not today's or the restoring machine's.
  EXPECT_NE(Run({"list", "-l"}).out.find("ZEBRA\tJPG\t02/29/00\n"), std::string::npos);
  EXPECT_EQ(RunOther({"info", "sun.gif"}).out.substr(0, 19), "SUN\tGIF\t07/04/76\t8\t");

  // Once more: nothing is added, and no file changes.
  const std::string before = Files("other");
  const RunResult again = RunOther({"restore", "-"}, exported.out);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out.find("restored"), std::string::npos) << again.out;
  EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 11);
  EXPECT_EQ(Files("other"), before);
}

TEST_F(CliExportRestore, ALiveCatalogueKeepsItsEntriesAndGainsOnlyTheNewOnes) {
  FillSource();
  const std::string exported = Run({"export"}).out;
  // The same picture under SUN, another under Beach day 15.png (spelt otherwise), OLD with a
  // date of its own, and a name the export does not have.
  const std::string sun = home.write("mine/SUN.GIF", "sunshine");
  const std::string beach = home.write("mine/BEACH DAY 15.PNG", "pebbles");
  ASSERT_EQ(RunOther({"add", "--date", "01/01/01", sun, beach, "old", "Mine only.jpg"}).code, 0);
  const std::string beachInfo = RunOther({"info", "Beach day 15.png"}).out;

  const RunResult restored = RunOther({"restore", "-"}, exported);
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_NE(restored.out.find("duplicate\tSUN\n"), std::string::npos) << restored.out;
  // The export's picture of Beach day 15.png goes beside the one catalogued under that name.
  EXPECT_NE(restored.out.find("restored\tBEACH DAY 15.PNG\n"), std::string::npos) << restored.out;
  EXPECT_NE(restored.out.find("duplicate\tOLD\n"), std::string::npos) << restored.out;
  EXPECT_NE(restored.out.find("restored\tZEBRA\n"), std::string::npos) << restored.out;

  EXPECT_EQ(RunOther({"count"}).out, "12\n");
  const std::string beachPictures = RunOther({"info", "Beach day 15.png"}).out;
  EXPECT_EQ(beachPictures.rfind(beachInfo, 0), 0u) << "its first picture stays first";
  EXPECT_EQ(std::count(beachPictures.begin(), beachPictures.end(), '\n'), 2) << beachPictures;
  EXPECT_EQ(RunOther({"info", "old"}).out, "OLD\t\t01/01/01\n");
  EXPECT_EQ(RunOther({"info", "Mine only.jpg"}).out, "Mine only.jpg\tjpg\t01/01/01\n");
}

TEST_F(CliExportRestore, AFileWithBadLinesNamesEachAndChangesNothing) {
  ASSERT_EQ(RunOther({"add", "--date", "01/01/01", "KEEP.GIF"}).code, 0);
  const std::string before = Files("other");
  const std::string file = home.write("bad.jsonl",
                                      "{\"tavrolin_export\":1}\n"
                                      "{\"kind\":\"8.3\",\"name\":\"GOOD\",\"ext\":\"\",\"stored_date\":\"01/02/03\"}\n"
                                      "{\"kind\":\"8.3\",\"name\":\"BAD\",\"ext\":\"\",\"stored_date\":\"13/02/03\"}\n"
                                      "{\"kind\":\"8.3\",\"name\":\"GOOD2\",\"ext\":\"\",\"stored_date\":\"01/02/03\"}\n"
                                      "{\"kind\":\"full\",\"name\":\"x.y.z\",\"ext\":\"z\",\"stored_date\":\"01/02/03\",\n");
  const RunResult restored = RunOther({"restore", file});
  EXPECT_EQ(restored.code, 2);
  EXPECT_EQ(restored.out, "");
  EXPECT_EQ(restored.err, "tavrolin-cli: " + file + ":3: stored_date is not a day written MM/DD/YY: \"13/02/03\"\n"
                          "tavrolin-cli: " + file + ":5: not JSON: a member's name is not a string at byte 66\n"
                          "tavrolin-cli: " + file + ":6: the export ends without its last line "
                          "{\"tavrolin_export_end\":true}: it was cut short\n"
                          "tavrolin-cli: nothing was restored: 3 lines are bad\n");
  EXPECT_EQ(Files("other"), before);

  // No export at all, and none that can be read.
  for (const std::string& text : {std::string(), std::string("SUNSET\tGIF\t01/02/03\n"),
                                  std::string("{\"kind\":\"8.3\",\"name\":\"A\",\"ext\":\"\",\"stored_date\":\"01/02/03\"}\n"
                                              "{\"tavrolin_export_end\":true}\n")}) {
    const RunResult run = RunOther({"restore", "-"}, text);
    EXPECT_EQ(run.code, 2) << text;
    EXPECT_NE(run.err.find("tavrolin-cli: standard input:1: "), std::string::npos) << run.err;
  }
  const RunResult missing = RunOther({"restore", home.host("nothing.jsonl")});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err, "tavrolin-cli: cannot read " + home.host("nothing.jsonl") + ": No such file or directory\n");
  EXPECT_EQ(Files("other"), before);
}

// A damaged record is exported as it is stored, and named at once, since restore refuses it.
TEST_F(CliExportRestore, ADamagedRecordIsExportedAsStoredAndNamed) {
  WriteCatalogue({Record("A", "GIF", "01/02/03"), Record("B", "", "99/99/99"), Record("C", "X\x01", "01/02/03")});
  const RunResult exported = Run({"export"});
  EXPECT_EQ(exported.code, 1);
  EXPECT_NE(exported.out.find(R"({"kind":"8.3","name":"B","ext":"","stored_date":"99/99/99"})"), std::string::npos);
  EXPECT_NE(exported.out.find(R"("name":"C","ext":"X\u0001")"), std::string::npos) << exported.out;
  EXPECT_EQ(exported.err,
            "tavrolin-cli: B is damaged in the catalogue, and restore refuses its line: stored_date is not a day "
            "written MM/DD/YY: \"99/99/99\"\n"
            "tavrolin-cli: C is damaged in the catalogue, and restore refuses its line: \"C\" with ext \"X\\x01\" "
            "is not an 8.3 name as stored (upper case, up to 8 characters, ext up to 3)\n");
  const RunResult restored = RunOther({"restore", "-"}, exported.out);
  EXPECT_EQ(restored.code, 2);
  EXPECT_NE(restored.err.find("standard input:3: "), std::string::npos) << restored.err;
  EXPECT_NE(restored.err.find("standard input:4: "), std::string::npos) << restored.err;
}

// A pipe given by its name (restore <(zcat export.gz)) can be read only once, yet is checked
// before it is restored.
TEST_F(CliExportRestore, AnExportFromAPipeIsCheckedAndRestored) {
  FillSource();
  const std::string exported = Run({"export"}).out;
  const std::string fifo = home.host("export.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    for (std::size_t at = 0; fd >= 0 && at < exported.size();) {
      const ssize_t wrote = write(fd, exported.data() + at, exported.size() - at);
      if (wrote <= 0) break;
      at += static_cast<std::size_t>(wrote);
    }
    if (fd >= 0) close(fd);
  });
  const RunResult restored = RunOther({"restore", fifo});
  writer.join();
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(restored.err, "");
  EXPECT_EQ(RunOther({"export"}).out, exported);
}

// An output that runs a step of its own at the first write, while the export is between two pages.
class OnFirstWrite : public std::stringbuf {
 public:
  explicit OnFirstWrite(std::function<void()> step) : step_(std::move(step)) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (step_) std::exchange(step_, nullptr)();
    return std::stringbuf::xsputn(bytes, count);
  }

 private:
  std::function<void()> step_;
};

// Another program that adds or deletes between two pages would be half in the export: the export
// is not ended then, so that restore refuses it, and says why.
TEST_F(CliExportRestore, AnExportDuringWhichAnotherProgramChangesTheCatalogueIsNotEnded) {
  FillSource();
  for (const char* change : {"add", "delete"}) {
    std::ostringstream err;
    MessageLog log(err);
    OpenCatalogue catalogue(cat, FcpAccess::Read);
    ASSERT_TRUE(catalogue.opened());
    const std::string command = std::string(TAVROLIN_CLI_PATH) + " --home '" + cat + "' " + change +
                                " 'Zebra crossing.jpg' > /dev/null";
    OnFirstWrite buffer([&] { ASSERT_EQ(std::system(command.c_str()), 0) << command; });
    std::ostream out(&buffer);
    std::ostringstream records;
    Report report(records, OutputFormat::Lines);
    Progress progress(err, false);
    Output io{report, err, progress};
    EXPECT_EQ(ExportCatalogue(std::nullopt, out, io, 2), ExitCode::Failure) << change;
    EXPECT_EQ(buffer.str().find("tavrolin_export_end"), std::string::npos) << change;
    EXPECT_EQ(err.str(), "tavrolin-cli: another program added or deleted entries during the export; run it again\n");
  }
}

// Folder entries, without "." and "..".
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CliExportRestore, AnExportToAFileReplacesItWholeOrLeavesItAsItWas) {
  FillSource();
  const std::string target = home.write("out/catalogue.jsonl", "an older export\n");
  const RunResult exported = Run({"export", "-o", target});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported\t11\t" + target + "\n");
  EXPECT_EQ(home.read("out/catalogue.jsonl"), Run({"export"}).out);
  EXPECT_EQ(Listing(home.host("out")), std::vector<std::string>{"catalogue.jsonl"});

  // A name that cannot be taken (a folder holds it) is left as it was, and so is the folder.
  home.mkdir("out/taken");
  home.write("out/taken/inside", "x");
  const RunResult refused = Run({"export", "-o", home.host("out/taken")});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.rfind("tavrolin-cli: cannot write " + home.host("out/taken") + ": ", 0), 0u) << refused.err;
  EXPECT_EQ(Listing(home.host("out")), (std::vector<std::string>{"catalogue.jsonl", "taken"}));
  const RunResult nowhere = Run({"export", "-o", home.host("missing/catalogue.jsonl")});
  EXPECT_EQ(nowhere.code, 2);
  EXPECT_EQ(nowhere.err, "tavrolin-cli: cannot write " + home.host("missing/catalogue.jsonl") +
                             ": No such file or directory\n");
}

// Pages of any size, and batches of any size, give the same export and the same restore; a name
// given twice in one file with two fingerprints is a conflict the second time, whatever batch
// holds it.
TEST_F(CliExportRestore, PagesAndBatchesOfAnySizeGiveTheSameResult) {
  FillSource();
  const std::string whole = Run({"export"}).out;
  {
    std::ostringstream err;
    MessageLog log(err);
    OpenCatalogue catalogue(cat, FcpAccess::Read);
    ASSERT_TRUE(catalogue.opened());
    for (int pageSize = 1; pageSize <= 12; ++pageSize) {
      std::ostringstream out;
      Report report(out, OutputFormat::Lines);
      Progress progress(err, false);
      Output io{report, err, progress};
      EXPECT_EQ(ExportCatalogue(std::nullopt, out, io, pageSize), ExitCode::Ok);
      EXPECT_EQ(out.str(), whole) << "page " << pageSize;
    }
    EXPECT_EQ(err.str(), "");
  }

  const std::string twice = whole.substr(0, whole.rfind("{\"tavrolin_export_end")) +
                            "{\"kind\":\"full\",\"name\":\"CAFÉ.déjà.VU.JPEG\",\"ext\":\"JPEG\",\"stored_date\":\"01/02/"
                            "03\",\"size\":1,\"mtime_ns\":0,\"hash\":\"00000000000000000000000000000000\"}\n"
                            "{\"kind\":\"8.3\",\"name\":\"OLD\",\"ext\":\"TXT\",\"stored_date\":\"01/02/03\"}\n"
                            "{\"tavrolin_export_end\":true}\n";
  const std::string file = home.write("twice.jsonl", twice);
  std::string first;
  for (int batch : {1, 2, 5, 100}) {
    std::ostringstream err, out;
    home.mkdir("batch" + std::to_string(batch));
    MessageLog log(err);
    ExportFile exported(file, std::cin, err);
    ASSERT_TRUE(exported.sound()) << err.str();
    OpenCatalogue catalogue(home.host("batch" + std::to_string(batch)));
    ASSERT_TRUE(catalogue.opened());
    Report report(out, OutputFormat::Lines);
    Progress progress(err, false);
    Output io{report, err, progress};
    EXPECT_EQ(RestoreEntries(exported, io, batch), ExitCode::Ok) << batch;
    // The second picture of the name goes beside the first.
    const std::string restoredCafe = "restored\tcafé.déjà.vu.jpeg\n";
    EXPECT_NE(out.str().find(restoredCafe, out.str().find(restoredCafe) + 1), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("duplicate\tOLD\n"), std::string::npos) << out.str();
    if (first.empty()) first = out.str();
    EXPECT_EQ(out.str(), first) << batch;
    EXPECT_EQ(err.str(), "");
  }
}

// The names of an export's entry lines, in order.
std::vector<std::string> ExportedNames(const std::string& exported) {
  std::vector<std::string> names;
  const std::string field = "\"name\":\"";
  for (std::size_t at = exported.find(field); at != std::string::npos; at = exported.find(field, at)) {
    at += field.size();
    names.push_back(exported.substr(at, exported.find('"', at) - at));
  }
  return names;
}

// Full names of an 8.3 name's base sort on either side of its record, by extension; damaged
// records and a picid that the table holds twice stand among them. Every page size puts a page's
// end somewhere among them, and each gives the whole export: every entry once, in catalogue
// order, with its further pictures after it, a damaged record named each time.
TEST_F(CliExportRestore, PageEndsAmongNamesOfOneBaseAndDamagedRecordsLoseAndRepeatNothing) {
  WriteCatalogue({Record("Z", "GIF", "01/02/03"), Record("", "E", "01/02/03"), Record("DUP", "X", "01/02/03"),
                  Record("A", "GIF", "01/02/03"), Record("NOTERMINA", "", "01/02/03"), Record("DUP", "", "01/02/03"),
                  Record("IMG_1", "JPG", "01/02/03"), Record("low", "GIF", "01/02/03")});
  ASSERT_EQ(Run({"add", "--date", "07/04/76", home.write("pics/img_1.a a", "before"), home.write("pics/img_1.jpg+", "jpeg"),
                 home.write("pics/img_1.z z", "after"), home.write("pics/IMG_2.JPG", "two"),
                 home.write("pics/IMG_2.CR2", "raw two"), home.write("pics/img_2.a a", "before two"),
                 home.write("pics/Beach day.png", "sand"), home.write("pics2/Beach day.png", "sea")})
                .code,
            0);
  const RunResult whole = Run({"export"});
  EXPECT_EQ(whole.code, 1) << "the lower-case picid is refused by restore: " << whole.err;
  EXPECT_EQ(ExportedNames(whole.out),
            (std::vector<std::string>{"A", "BADREC", "Beach day.png", "Beach day.png", "DUP", "img_1.a a", "IMG_1",
                                      "img_1.jpg+", "img_1.z z", "img_2.a a", "IMG_2", "IMG_2", "Z", "low"}))
      << whole.out;
  EXPECT_NE(whole.out.find(R"({"kind":"8.3","name":"low","ext":"GIF","stored_date":"01/02/03")"), std::string::npos)
      << "a picid that is no 8.3 name as typed is exported with its own record";
  EXPECT_NE(whole.err.find("tavrolin-cli: low is damaged in the catalogue"), std::string::npos) << whole.err;

  std::ostringstream err;
  MessageLog log(err);
  OpenCatalogue catalogue(cat, FcpAccess::Read);
  ASSERT_TRUE(catalogue.opened());
  for (int pageSize = 1; pageSize <= 15; ++pageSize) {
    std::ostringstream out, pageErr;
    Report report(out, OutputFormat::Lines);
    Progress progress(pageErr, false);
    Output io{report, pageErr, progress};
    EXPECT_EQ(ExportCatalogue(std::nullopt, out, io, pageSize), ExitCode::Negative) << "page " << pageSize;
    EXPECT_EQ(out.str(), whole.out) << "page " << pageSize;
    EXPECT_EQ(pageErr.str(), whole.err) << "page " << pageSize;
  }
  EXPECT_EQ(err.str(), "");
}

}  // namespace

namespace {

TEST_F(CliExportRestore, EveryPictureOfANameIsExportedAndRestoredBesideItsFirst) {
  const std::vector<std::string> files = {home.write("card/a/IMG_0001.JPG", "the JPEG"), home.write("card/a/IMG_0001.CR2", "the RAW"),
                                          home.write("card/b/IMG_0001.JPG", "another JPEG"),
                                          home.write("card/Beach day.png", "sand"), home.write("card/b/Beach day.png", "sea")};
  std::vector<std::string> add = {"add", "--date", "06/01/24"};
  add.insert(add.end(), files.begin(), files.end());
  ASSERT_EQ(Run(add).code, 0);
  const std::string exported = Run({"export"}).out;
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 2 + 5) << exported;
  const RunResult restored = RunOther({"restore", "-"}, exported);
  EXPECT_EQ(restored.code, 0) << restored.err;
  for (const char* name : {"IMG_0001", "Beach day.png"}) {
    EXPECT_EQ(RunOther({"info", name}).out, Run({"info", name}).out) << name;
  }
  EXPECT_EQ(RunOther({"export"}).out, exported);
}

TEST_F(CliExportRestore, APicturesImageDataLookAndDateTakenAreRestoredWithIt) {
  // A real photograph, with a date taken, under an 8.3 name and a full one.
  const std::string photo = std::string(TAVROLIN_PICTURE_FIXTURES) + "/chelsea.jpg";
  std::filesystem::copy_file(photo, home.host("CAT.JPG"));
  std::filesystem::copy_file(photo, home.host("Chelsea on the sofa.jpg"));
  ASSERT_EQ(Run({"add", "--date", "06/01/24", home.host("CAT.JPG"), home.host("Chelsea on the sofa.jpg")}).code, 0);
  const std::string exported = Run({"export"}).out;
  EXPECT_NE(exported.find("\"taken\":\"2009-07-04T16:21:08\""), std::string::npos) << exported;
  ASSERT_EQ(RunOther({"restore", "-"}, exported).code, 0);
  EXPECT_EQ(RunOther({"export"}).out, exported);
  // Known again in the restored catalogue by its image data (a retag) and by its look (a smaller
  // copy), though the files are not there to read.
  const std::string retagged = home.host("retagged.jpg"), smaller = home.host("smaller.jpg");
  std::string bytes = home.read("CAT.JPG");
  bytes.insert(2, std::string("\xFF\xFE\x00\x08tagged", 10));  // a comment segment after SOI
  home.write("retagged.jpg", bytes);
  const RunResult retag = RunOther({"check", retagged});
  EXPECT_EQ(retag.out.substr(0, 5), "copy\t") << retag.out << retag.err;
  if (std::system("command -v convert >/dev/null 2>&1") == 0) {
    ASSERT_EQ(std::system(("convert " + photo + " -resize 60% -quality 70 " + smaller).c_str()), 0);
    const RunResult look = RunOther({"check", smaller});
    EXPECT_EQ(look.out.substr(0, 8), "similar\t") << look.out << look.err;
  }

  // A picture's keys that cannot be read are a bad line, as any other member.
  const std::string line = "{\"kind\":\"8.3\",\"name\":\"A\",\"ext\":\"\",\"stored_date\":\"01/02/03\",";
  for (const auto& [member, problem] : {std::pair{"\"look\":\"xyz\"", "look is not 16 hex digits"},
                                        std::pair{"\"image\":\"0123\"", "image is not 32 hex digits"},
                                        std::pair{"\"taken\":\"yesterday\"", "taken is not a time written"}}) {
    const RunResult bad = RunOther({"restore", "-"}, "{\"tavrolin_export\":1}\n" + line + member + "}\n{\"tavrolin_export_end\":true}\n");
    EXPECT_EQ(bad.code, 2) << member;
    EXPECT_NE(bad.err.find(std::string("standard input:2: ") + problem), std::string::npos) << bad.err;
  }
}

}  // namespace
