// The window's calls of the layer of full names: each makes the call of the same name, shows the
// failures it met as the store's messages, owned by hwnd, and answers as the dialogs expect.

#include "store/full_catalogue.h"
#include "store/storemsg.h"

namespace fullcat {
namespace {

// Shows what answer met, and gives its result.
template <class Result>
Result Shown(HWND hwnd, Answer<Result>&& answer) {
  ShowStatus(hwnd, answer.status);
  return std::move(answer.result);
}

}  // namespace

int Open(HWND hwnd, LPCSTR homedir, FcpAccess access) {
  const StoreStatus status = Open(std::string_view(homedir ? homedir : ""), access);
  ShowStatus(hwnd, status);
  return status.ok() ? 0 : 1;
}

std::vector<AddResult> Add(HWND hwnd, std::span<const NewEntry> entries) { return Shown(hwnd, Add(entries)); }

CheckAnswer Check(HWND hwnd, std::string_view name, const CheckedFile& file) {
  CheckAnswer answer = Check(name, file);
  ShowStatus(hwnd, answer.status);
  return answer;
}

CheckAnswer Check(HWND hwnd, std::string_view name, const std::optional<names::Fingerprint>& fingerprint) {
  CheckAnswer answer = Check(name, fingerprint);
  ShowStatus(hwnd, answer.status);
  return answer;
}

Found LookUpName(HWND hwnd, std::string_view name, Asked how, Match match) {
  Found found = LookUpName(name, how, match);
  ShowStatus(hwnd, found.status);
  return found;
}

std::optional<Entry> Find(HWND hwnd, std::string_view name) {
  return LookUpName(hwnd, name, Asked::Name, Match::Whole).entry;
}

std::vector<Entry> Pictures(HWND hwnd, const Entry& entry) { return Shown(hwnd, Pictures(entry)); }


std::vector<Entry> List(HWND hwnd, std::string_view start, Asked how, int count, ListDetail detail,
                        std::span<tabform> slots) {
  return Shown(hwnd, List(start, how, count, detail, slots));
}

std::vector<Entry> ListAfter(HWND hwnd, const Entry& last, int copies, int count, ListDetail detail,
                             std::span<tabform> slots) {
  return Shown(hwnd, ListAfter(last, copies, count, detail, slots));
}

std::vector<DeleteResult> Delete(HWND hwnd, std::span<const std::string_view> names) {
  return Shown(hwnd, Delete(names));
}

DeleteResult DeletePicture(HWND hwnd, std::string_view name, const names::ContentHash& hash) {
  return Shown(hwnd, DeletePicture(name, hash));
}

std::int64_t Count() { return Shown(0, CountEntries()); }

}  // namespace fullcat
