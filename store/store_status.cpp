/*
 * Builds the sentences that a failed status carries and gathers the failures of calls that can
 * meet several. The text functions only return strings, each passing its folder or file through
 * ShownPath first, and show nothing themselves. StoreStatuses keeps failed statuses in the order
 * met, so an empty list means success.
 */
#include "store/store_status.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/kernel/dospath.h"

std::string ShownPath(std::string_view path) {
  // An empty path is looked up as "\". When HostPath gives nothing or an empty string, that DOS
  // spelling is shown instead, so the sentence still names a place.
  const std::string dos(path.empty() ? std::string_view("\\") : path);
  std::optional<std::string> host = HostPath(dos);
  return host && !host->empty() ? *host : dos;
}

std::string CatalogueInUseText(std::string_view homedir, std::string_view holder, int waitedMs) {
  std::string text = "The catalogue in " + ShownPath(homedir) + " is in use by " + std::string(holder);
  if (waitedMs > 0) {
    // Rounds to the nearest tenth: 1250 ms gives 13 tenths, shown as 1.3, and 2000 ms gives 20,
    // shown as 2.
    const int tenths = (waitedMs + 50) / 100;
    text += "; waited " + std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
            " seconds";
  }
  return text + ".";
}

std::string LockFailedText(std::string_view homedir, int error) {
  return "Cannot lock the catalogue in " + ShownPath(homedir) + ": " + std::strerror(error) + ".";
}

std::string WorkFileRefusedText(std::string_view path, int error) {
  const char* what = error == ELOOP ? "it is a symbolic link" : error == EISDIR ? "it is a folder"
                     : error == EINVAL ? "it is not a plain file" : std::strerror(error);
  return "The catalogue is left as it is: " + ShownPath(path) + " cannot be used (" + what + ").";
}

std::string NeedsRepairText(std::string_view homedir) {
  return "The catalogue in " + ShownPath(homedir) +
         " holds an interrupted change that a program that may write to it must finish first.";
}

std::string ReadOnlyText(std::string_view homedir) {
  return "The catalogue in " + ShownPath(homedir) + " was opened for reading only.";
}

std::string CompanionUnusableText(std::string_view path, std::string_view what) {
  return "The store of full names and fingerprints " + ShownPath(path) + " cannot be used: " + std::string(what) +
         ". The 8.3 names of the catalogue are not affected.";
}

const StoreStatus& StoreStatuses::first() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const StoreStatus none;
  return failures.empty() ? none : failures.front();
}

const StoreStatus& StoreStatuses::Add(const StoreStatus& status) {
  // Busy counts as failed and is kept too.
  if (status.failed()) failures.push_back(status);
  return status;
}

void StoreStatuses::Add(const StoreStatuses& more) {
  failures.insert(failures.end(), more.failures.begin(), more.failures.end());
}
