// A typed file specification of the Add Files dialog on any text: fnsplit fills every part within
// its field, each part is what it should be, and the record made from the parts, or from a file
// name, stays within its fields.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/targets/fuzz_check.h"
#include "shell/fcprec.h"
#include "shell/fnsplit.h"
#include "shell/upcase.h"

namespace {

template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  FUZZ_CHECK(end != nullptr);
  return std::string_view(field, static_cast<const char*>(end) - field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The edit gives a terminated text of at most 49 characters; the routines take any length.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const std::string_view whole(text);

  defform parts;
  std::memset(&parts, '#', sizeof parts);
  const std::string_view name = fnsplit(whole, parts);
  FUZZ_CHECK(name.empty() || (name.data() >= whole.data() && name.data() + name.size() <= whole.data() + whole.size()));
  const std::string_view drive = Field(parts.drive), dir = Field(parts.dir), base = Field(parts.name),
                         ext = Field(parts.ext);
  FUZZ_CHECK(drive.empty() || (drive.size() == 2 && drive[1] == ':'));
  FUZZ_CHECK(dir.empty() || dir.back() == '\\' || dir.back() == '/');
  FUZZ_CHECK(ext.empty() || ext[0] == '.');
  FUZZ_CHECK(base.find_first_of("\\/") == std::string_view::npos);
  FUZZ_CHECK(base == name.substr(0, base.size()));

  recform rec;
  std::memset(&rec, '#', sizeof rec);
  PatternToRecord(parts, rec);
  FUZZ_CHECK(Field(rec.picid) == base.substr(0, 8));
  FUZZ_CHECK(Field(rec.ext).size() <= 3);

  // A row of the file list, as the dialog turns it into a record.
  std::string row = text;
  UpperCase(row.data());
  recform fromRow;
  std::memset(&fromRow, '#', sizeof fromRow);
  const recform before = fromRow;
  const std::size_t dot = row.find('.');
  const std::size_t baseLength = dot == std::string::npos ? row.size() : dot;
  if (FileNameToRecord(row, fromRow)) {
    FUZZ_CHECK(baseLength >= 1 && baseLength <= 8);
    FUZZ_CHECK(Field(fromRow.picid) == std::string_view(row).substr(0, baseLength));
    FUZZ_CHECK(Field(fromRow.ext).size() <= 3);
  } else {
    FUZZ_CHECK(baseLength == 0 || baseLength > 8);
    FUZZ_CHECK(std::memcmp(&fromRow, &before, sizeof before) == 0);
  }
  return 0;
}
