// The companion store read from arbitrary bytes: the input is a compfile.db and, when its first
// two bytes say so, a compfile.db-journal beside it (which SQLite plays back as a hot journal).
// The store is opened for reading and then for writing, and every lookup is made, directly and
// through the whole catalogue over an empty compfile.dat: nothing may crash, a refusal always
// says why, and the 8.3 side of the catalogue is never touched.


#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_check.h"
#include "store/FCP.h"
#include "store/detail/companion.h"
#include "store/full_catalogue.h"

namespace {

std::string home;

void Write(const std::string& name, const std::optional<std::string>& bytes) { PlaceFile(home + "/" + name, bytes); }

names::Fingerprint Print(std::uint64_t content) {
  return {content, 1, {content * 0x9E3779B97F4A7C15ull, ~content}};
}

// Every question the store answers, over whatever it holds.
void AskEverything(companion::Store& store) {
  using companion::Kind;
  for (Kind kind : {Kind::EightThreeFingerprint, Kind::FullName, Kind::FurtherPicture}) {
    std::vector<std::string> keys;
    store.Keys(kind, &keys);
    store.Count(kind);
    std::vector<companion::Row> rows;
    store.ListFrom(kind, "", 50, &rows);
    for (std::size_t i = 0; i < keys.size() && i < 20; ++i) {
      companion::Row row;
      companion::OwnerOfFurtherPicture(keys[i]);
      if (store.Get(kind, keys[i], &row) && row.fingerprint) {
        std::vector<companion::Row> same;
        store.ByContent(row.fingerprint->size, row.fingerprint->hash, &same);
      }
      std::vector<companion::Row> alike;
      std::vector<int> distances;
      if (row.picture.image) store.ByImage(*row.picture.image, &alike);
      if (row.picture.perceptual) store.Lookalikes({{*row.picture.perceptual, 0, ~0ull, 1}}, 8, &alike, &distances);
      store.WithPrefix(Kind::FurtherPicture, companion::FurtherPicturesOf(companion::Owner::EightThree, keys[i]), &alike);
    }
    companion::Row row;
    store.Get(kind, "PHOTO", &row);
  }
  bool unconfirmed = false;
  store.Unconfirmed(&unconfirmed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  home = FuzzFolder("companion");
  InstallQuietMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (home.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size < 2 ? 0 : (static_cast<std::size_t>(data[0]) | data[1] << 8) % (size - 1);
  const std::string body = size < 2 ? input : input.substr(2);
  const std::string journal = body.substr(body.size() - std::min(split, body.size()));
  Write("compfile.db", body.substr(0, body.size() - journal.size()));
  Write("compfile.db-journal", journal.empty() ? std::nullopt : std::optional<std::string>(journal));
  Write("compfile.dat", "");
  Write("compfile.idx", std::string(4, '\0'));

  const std::string path = home + "/compfile.db";
  for (bool write : {false, true}) {
    companion::Store store;
    const companion::OpenStatus status = store.Open(path, write, write, 0);
    FUZZ_CHECK(status != companion::OpenStatus::Refused || !store.Error().empty());
    if (status == companion::OpenStatus::Opened) AskEverything(store);
  }

  // Through the whole catalogue, which reports a refusal in one message and still answers.
  FUZZ_CHECK(Fcpopen(0, home.c_str()) == 0);
  const long shown = QuietMessageBoxes();
  const int opened = fullcat::Open(0, home.c_str());
  FUZZ_CHECK(opened == 0 || QuietMessageBoxes() == shown + 1);
  for (const char* name : {"PHOTO.JPG", "Beach day 15.png", "café.jpg", "a.b.c.jpeg"}) {
    if (std::optional<fullcat::Entry> entry = fullcat::Find(0, name)) fullcat::Pictures(0, *entry);
    fullcat::Check(0, name, Print(1));
    fullcat::Check(0, name, std::nullopt);
    const fullcat::CheckedFile picture{Print(4), {names::ContentHash{1, 2}, 0x0123456789abcdefull, ""},
                                       fullcat::LookalikeQuery{{0x0123456789abcdefull, 0, ~0ull, 7}}};
    fullcat::Check(0, name, picture);
  }
  const std::vector<fullcat::Entry> page = fullcat::List(0, "", fullcat::Asked::Key, 50, fullcat::ListDetail::Records);
  if (!page.empty()) fullcat::ListAfter(0, page.back(), 1, 50, fullcat::ListDetail::Records);
  fullcat::List(0, "beach", fullcat::Asked::Name, 16, fullcat::ListDetail::Names);
  fullcat::Count();
  // A second picture of each name too, which goes beside the first.
  const std::vector<fullcat::NewEntry> entries = {{"NEW.JPG", "01/02/03", Print(2)},
                                                  {"a new long name.png", "01/02/03", Print(3)},
                                                  {"NEW.CR2", "01/02/03", Print(5)},
                                                  {"A NEW LONG NAME.png", "01/02/03", Print(6)}};
  fullcat::Add(0, entries);
  const std::vector<std::string_view> names = {"NEW.JPG", "a new long name.png"};
  fullcat::DeletePicture(0, "a new long name.png", Print(3).hash);
  const long before_delete = QuietMessageBoxes();
  const std::vector<fullcat::DeleteResult> deleted = fullcat::Delete(0, names);
  // Whatever the companion store did, the 8.3 add was undone, or the delete said it failed: a
  // store found damaged only by the delete refuses the batch whole, with its message.
  FUZZ_CHECK(Fcpcount() == 0 || (deleted[0] == fullcat::DeleteResult::Failed && QuietMessageBoxes() > before_delete));
  fullcat::Close();
  Fcpquit();
  return 0;
}
