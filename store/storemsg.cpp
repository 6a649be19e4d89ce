#include "store/storemsg.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kernel/dospath.h"

#include "platform/kernel/loadstring.h"
#include "platform/kernel/msgbox.h"

namespace {

constexpr char kCaption[] = "TavroLin";
int quiet = 0;  // QuietMessages alive
long failures = 0;  // messages shown or kept quiet
constexpr UINT kStyle = MB_OK | MB_ICONINFORMATION;

}  // namespace

QuietMessages::QuietMessages() { ++quiet; }
QuietMessages::~QuietMessages() { --quiet; }

long StoreFailuresSoFar() { return failures; }

void ShowStoreMessage(HWND owner, UINT number) {
  ++failures;
  if (quiet) return;
  char szFormat[80];
  LoadString(0, number, szFormat, sizeof szFormat);
  MessageBox(owner, szFormat, kCaption, kStyle);
}

std::string ShownPath(std::string_view path) {
  const std::string dos(path.empty() ? std::string_view("\\") : path);
  std::optional<std::string> host = HostPath(dos);
  return host && !host->empty() ? *host : dos;
}

namespace {

void Show(HWND owner, const std::string& text) {
  ++failures;
  if (!quiet) MessageBox(owner, text.c_str(), kCaption, kStyle);
}

}  // namespace

void ShowCatalogueInUse(HWND owner, std::string_view homedir, std::string_view holder, int waitedMs) {
  std::string text = "The catalogue in " + ShownPath(homedir) + " is in use by " + std::string(holder);
  if (waitedMs > 0) {
    const int tenths = (waitedMs + 50) / 100;
    text += "; waited " + std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") +
            " seconds";
  }
  Show(owner, text + ".");
}

void ShowLockFailed(HWND owner, std::string_view homedir, int error) {
  Show(owner, "Cannot lock the catalogue in " + ShownPath(homedir) + ": " + std::strerror(error) + ".");
}

void ShowWorkFileRefused(HWND owner, std::string_view path, int error) {
  const char* what = error == ELOOP ? "it is a symbolic link" : error == EISDIR ? "it is a folder"
                     : error == EINVAL ? "it is not a plain file" : std::strerror(error);
  Show(owner, "The catalogue is left as it is: " + ShownPath(path) + " cannot be used (" + what + ").");
}

void ShowNeedsRepair(HWND owner, std::string_view homedir) {
  Show(owner, "The catalogue in " + ShownPath(homedir) +
                  " holds an interrupted change that a program that may write to it must finish first.");
}

void ShowReadOnly(HWND owner, std::string_view homedir) {
  Show(owner, "The catalogue in " + ShownPath(homedir) + " was opened for reading only.");
}

void ShowCompanionUnusable(HWND owner, std::string_view path, std::string_view what) {
  Show(owner, "The store of full names and fingerprints " + ShownPath(path) + " cannot be used: " +
                  std::string(what) + ". The 8.3 names of the catalogue are not affected.");
}
