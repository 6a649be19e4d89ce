/*
 * Turns the pictures found on a card into verdicts against the catalogue, in three steps that can
 * be run apart. A folder walk lists the paths, a pooled read fills one record for each path, and a
 * judging pass asks the store about the records that hold a fingerprint. The optional fingerprint
 * links the last two steps: a record without one is never looked up and ends as unreadable.
 * Reading must come before judging, and only judging needs the store.
 */
#include "cli/card_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/import_plan.h"
#include "cli/names.h"
#include "pictures/picture_identity.h"
#include "pictures/picture_module.h"
#include "shell/TAVROLIN.h"
#include "shell/addcontent.h"

// Only a look-alike or a copy carries the other picture's name; the rest leave it empty. A result
// outside the listed cases falls through to Failed, so it is never taken for a new picture.
CardVerdictOf VerdictOf(const fullcat::CheckAnswer& answer) {
  switch (answer.result) {
    case fullcat::CheckResult::Similar: return {CardVerdict::LooksLike, answer.other};
    case fullcat::CheckResult::Present: return {CardVerdict::Archived, {}};
    case fullcat::CheckResult::Absent: return {CardVerdict::New, {}};
    case fullcat::CheckResult::Changed: return {CardVerdict::Changed, {}};
    case fullcat::CheckResult::Copy: return {CardVerdict::CopyOf, answer.other};
    case fullcat::CheckResult::Failed: return {CardVerdict::Failed, {}};
  }
  return {CardVerdict::Failed, {}};
}

bool ImportTakes(CardVerdict verdict) { return verdict == CardVerdict::New || verdict == CardVerdict::Changed; }

const char* VerdictWord(CardVerdict verdict) {
  switch (verdict) {
    case CardVerdict::New: return "new";
    case CardVerdict::Changed: return "changed";
    case CardVerdict::CopyOf: return "copy of";
    case CardVerdict::LooksLike: return "looks like";
    case CardVerdict::Archived: return "archived";
    case CardVerdict::Unreadable: return "unreadable";
    case CardVerdict::Failed: return "failed";
  }
  return "failed";
}

std::vector<std::string> CardPictures(const std::string& card, const WalkOptions& walk, std::ostream& notes,
                                      bool* walkFailed) {
  std::vector<std::string> paths;
  FolderWalk folders(card, walk, notes);
  // Next refills path on each turn, so the body may move the string away once its name has been
  // tested.
  for (std::string path; folders.Next(path);) {
    const std::string_view::size_type slash = path.rfind('/');
    // Only the last part of the path is tested: "/card/DCIM/a.jpg" has its last slash at 10, so
    // the test sees "a.jpg".
    if (IsCardPicture(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1))) {
      paths.push_back(std::move(path));
    }
  }
  if (walkFailed) *walkFailed = folders.failed();
  return paths;
}

namespace {

// One read of the store judges this many pictures; a writer waits no longer than that.
constexpr std::size_t kJudgedAtOnce = 1000;

std::string ProblemOf(const pictures::PictureFileResult& read) {
  switch (read.status) {
    case names::FingerprintStatus::Done: return {};
    case names::FingerprintStatus::Cancelled: return "not read";
    case names::FingerprintStatus::Changed: return "it changed while it was read";
    case names::FingerprintStatus::Failed: break;
  }
  // ELOOP gets its own words here; other errors are shown with the system's text.
  if (read.error == ELOOP) return "a symbolic link";
  return std::strerror(read.error);
}

}  // namespace

std::vector<CheckedPicture> ReadCardPictures(std::span<const std::string> paths, const names::HashOptions& pool) {
  pictures::IdentifyOptions options;
  options.thumbnail = true;
  std::vector<pictures::PictureFileResult> reads = pictures::module::IdentifyPictureFiles(paths, options, pool);
  std::vector<CheckedPicture> read(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    CheckedPicture& picture = read[i];
    pictures::PictureFileResult& result = reads[i];
    const FileName name = NameOfFile(paths[i]);
    picture.path = paths[i];
    picture.name = name.shown;
    if (result.picture.metadata && result.picture.metadata->taken) picture.taken = *result.picture.metadata->taken;
    picture.thumbnail = std::move(result.picture.thumbnail_jpeg);
    // A name problem wins even when the bytes were read well: content stays empty, so the judging
    // leaves the picture Unreadable with this problem.
    if (name.problem) {
      picture.problem = name.problem;
    } else if (result.status != names::FingerprintStatus::Done) {
      picture.problem = ProblemOf(result);
    } else {
      // The add's own reading of a file: what the catalogue knows a picture by, its turns for a
      // look-alike query.
      FileContent content = SettledPicture(result, paths[i]);
      picture.bytes = result.fingerprint.size;
      picture.content = result.fingerprint;
      picture.picture = std::move(content.picture);
      picture.lookalike = std::move(content.lookalike);
    }
  }
  return read;
}

void JudgeCardPictures(std::span<CheckedPicture> pictures) {
  // With 2500 pictures the slices start at 0, 1000 and 2000, and the last holds 500.
  for (std::size_t first = 0; first < pictures.size(); first += kJudgedAtOnce) {
    // Declared inside the loop, so each slice's read ends before the next begins.
    fullcat::OneRead slice(hwnd);
    for (std::size_t i = first; i < std::min(pictures.size(), first + kJudgedAtOnce); ++i) {
      CheckedPicture& picture = pictures[i];
      if (!picture.content) {
        picture.verdict = CardVerdict::Unreadable;
        continue;
      }
      // The lookup takes the name worked out afresh from the path, since picture.name holds the
      // shown form.
      const CardVerdictOf verdict = VerdictOf(fullcat::Check(
          hwnd, NameOfFile(picture.path).name, fullcat::CheckedFile{picture.content, picture.picture, picture.lookalike}));
      picture.verdict = verdict.verdict;
      picture.other = verdict.other;
    }
  }
}

std::vector<CheckedPicture> CheckCardPictures(std::span<const std::string> paths, const names::HashOptions& pool) {
  std::vector<CheckedPicture> pictures = ReadCardPictures(paths, pool);
  JudgeCardPictures(pictures);
  return pictures;
}
