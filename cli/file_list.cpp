#include "cli/file_list.h"

#include <sys/stat.h>

#include "cli/escaping.h"

namespace {

constexpr const char* kStandardInput = "-";

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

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

bool FileList::Next(std::string& path) {
  for (;;) {
    if (walk_) {
      if (walk_->Next(path)) {
        if (exclusion_.ExcludesFile(std::string_view(path).substr(belowWalk_))) continue;
        return true;
      }
      failed_ = failed_ || walk_->failed();
      walk_.reset();
    }
    std::string item;
    if (reading_) {
      if (!std::getline(in_, item, options_.nul ? '\0' : '\n')) {
        if (in_.bad()) {
          err_ << "tavrolin-cli: cannot read the standard input\n" << std::flush;
          failed_ = true;
        }
        reading_ = false;
        continue;
      }
      if (item.empty()) continue;
      // A folder named on standard input was not checked with the arguments.
      if (!options_.recursive && IsFolder(item)) {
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
    if (options_.recursive && IsFolder(item)) {
      belowWalk_ = item.size() + (item.back() == '/' ? 0 : 1);
      walk_ = std::make_unique<FolderWalk>(std::move(item), options_.walk, err_);
      continue;
    }
    if (exclusion_.ExcludesFile(item)) continue;
    path = std::move(item);
    return true;
  }
}
