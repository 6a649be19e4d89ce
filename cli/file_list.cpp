/*
 * Yields paths one at a time from three sources: the arguments, the lines of standard input, and a
 * walk of a folder. Next tries the open walk first, then standard input while it is being read,
 * then the next argument, so a folder's files come out where the folder stood in the order. A
 * path's status is kept until the following call, and a failure sets a flag while the list goes
 * on.
 */
#include "cli/file_list.h"

#include <sys/stat.h>

#include <cerrno>

#include "cli/escaping.h"
#include "platform/kernel/hostfiles.h"

namespace {

constexpr const char* kStandardInput = "-";

constexpr std::size_t kInputBlock = 64 * 1024;

bool IsFolder(const PathStatus& status) { return status.error == 0 && S_ISDIR(status.mode); }
bool IsFolder(const std::string& path) { return IsFolder(StatusOf(path)); }

}  // namespace

PathStatus StatusOf(const std::string& path) {
  PathStatus status;
  struct stat info {};
  if (CurrentHostFiles().StatPath(path, &info, true) != 0) {
    status.error = errno;
  } else {
    status.mode = info.st_mode;
    status.size = static_cast<std::uint64_t>(info.st_size);
  }
  return status;
}

// Looks at the arguments only; paths on standard input get the same test in Next. "-" is passed
// over without a stat, even where a folder has that name.
std::optional<std::string> FolderAmong(const std::vector<std::string>& args, const InputOptions& options) {
  if (options.recursive) return std::nullopt;
  for (const std::string& arg : args) {
    if (arg != kStandardInput && IsFolder(arg)) return arg;
  }
  return std::nullopt;
}

FileList::FileList(std::vector<std::string> args, InputOptions options, std::istream& in, std::ostream& err)
    : args_(std::move(args)), options_(std::move(options)), in_(in), err_(err), exclusion_(options_.exclude) {
  options_.walk.exclude = &exclusion_;
}

FileList::~FileList() = default;

// Takes lines out of block_; when no whole one is left, the unfinished tail moves to the front and
// another block is read behind it, so a path cut by a block's edge is joined again.
bool FileList::ReadLine(std::string& line) {
  const char end = options_.nul ? '\0' : '\n';
  for (;;) {
    const std::size_t at = block_.find(end, next_);
    // After the last block, text without a closing terminator still counts as a line: "a\nb" gives
    // "a", then "b".
    if (at != std::string::npos || (ended_ && next_ < block_.size())) {
      const std::size_t stop = at == std::string::npos ? block_.size() : at;
      line.assign(block_, next_, stop - next_);
      next_ = stop + 1;
      return true;
    }
    // After such a last line next_ lies one past the end of block_ (4 where the size is 3). erase
    // would throw on that, so ended_ has to be tested first.
    if (ended_) return false;
    block_.erase(0, next_);
    next_ = 0;
    const std::size_t kept = block_.size();
    block_.resize(kept + kInputBlock);
    in_.read(block_.data() + kept, static_cast<std::streamsize>(kInputBlock));
    block_.resize(kept + static_cast<std::size_t>(in_.gcount()));
    // A short read fails the stream but may still have brought bytes, so the loop goes round again
    // to give them.
    ended_ = !in_;
  }
}

bool FileList::Next(std::string& path) {
  for (;;) {
    status_.reset();
    if (walk_) {
      if (walk_->Next(path)) {
        // The walk applies the globs to folders; its files are matched here, by their path below
        // the walked folder.
        if (exclusion_.ExcludesFile(std::string_view(path).substr(belowWalk_))) continue;
        return true;
      }
      // Taken before the walk is dropped, since its flag goes with it.
      failed_ = failed_ || walk_->failed();
      walk_.reset();
    }
    std::string item;
    if (reading_) {
      if (!ReadLine(item)) {
        if (in_.bad()) {
          err_ << "tavrolin-cli: cannot read the standard input\n" << std::flush;
          failed_ = true;
        }
        reading_ = false;
        continue;
      }
      if (item.empty()) continue;
      // A folder named on standard input was not checked with the arguments. The one look at
      // it tells that, and later what the file that it is not is.
      status_ = StatusOf(item);
      if (!options_.recursive && IsFolder(*status_)) {
        err_ << "tavrolin-cli: " << Escaped(item) << " is a folder (give -r to take the files in it)\n" << std::flush;
        failed_ = true;
        continue;
      }
    } else if (nextArg_ < args_.size()) {
      item = args_[nextArg_++];
      if (item == kStandardInput) {
        reading_ = true;
        continue;
      }
    } else {
      return false;
    }
    // A path from standard input has its status by now. Without -r an argument is not looked at,
    // and status() stays empty for it.
    if (options_.recursive && !status_) status_ = StatusOf(item);
    if (options_.recursive && IsFolder(*status_)) {
      // Both "card" (4 + 1) and "card/" (5 + 0) give 5, so "card/a.jpg" is matched as "a.jpg".
      // This must be worked out before item is moved from.
      belowWalk_ = item.size() + (item.back() == '/' ? 0 : 1);
      walk_ = std::make_unique<FolderWalk>(std::move(item), options_.walk, err_);
      continue;
    }
    if (exclusion_.ExcludesFile(item)) continue;
    path = std::move(item);
    return true;
  }
}
