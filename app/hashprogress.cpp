#include "app/hashprogress.h"

#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pictures/picture_format.h"
#include "pictures/picture_identity.h"
#include "pictures/picture_module.h"
#include "platform/kernel/hostfiles.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/styles.h"
#include "platform/user/window.h"
#include "shell/TAVROLIN.h"
#include "store/thumbnails.h"

namespace {

// How long the work may take before the box appears, and how often the box is brought up to date.
constexpr std::chrono::milliseconds kQuietWait{400};
constexpr int kRefreshMilliseconds = 100;

constexpr DWORD kShown = WS_VISIBLE | WS_CHILD;
constexpr DialogItem kHashItems[] = {
    {ControlClass::Static, kHashFilesLineId, 0, 8, 160, 8, kShown | SS_CENTER, ""},
    {ControlClass::Static, kHashBytesLineId, 0, 20, 160, 8, kShown | SS_CENTER, ""},
    {ControlClass::Button, IDCANCEL, 66, 36, 28, 14, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, "Cancel"},
};

// What the workers and the window share. The workers only ever write the atomics and, at the end,
// the results under the lock; the window reads them on its own thread.
struct HashWork {
  std::span<const std::string> paths;
  std::atomic<bool> cancel{false};
  std::atomic<std::size_t> files_done{0};
  std::atomic<std::uint64_t> bytes_done{0};
  std::uint64_t bytes_total = 0;  // as the files stood before they were read
  std::mutex lock;
  std::condition_variable finished_signal;
  bool finished = false;
  std::vector<names::FingerprintResult> results;
  std::vector<std::optional<pictures::PictureFileResult>> pictures;
  std::atomic<bool> decoding{false};          // the files are read; their pictures are decoded
  std::atomic<std::size_t> decoding_total{0};  // pictures to decode
  QTimer* timer = nullptr;  // the box's, while it is open

  bool Finished() {
    std::lock_guard<std::mutex> guard(lock);
    return finished;
  }
};

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// Whether the file at path begins as a picture that can be decoded (pictures/picture_format.h).
bool BeginsAsPicture(const std::string& path) {
  const int fd = CurrentHostFiles().Open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return false;
  std::uint8_t start[pictures::kFormatSniffBytes];
  const ssize_t got = CurrentHostFiles().ReadAt(fd, start, sizeof start, 0);
  CurrentHostFiles().Close(fd);
  return got > 0 &&
         pictures::SniffPictureFormat({start, static_cast<std::size_t>(got)}) != pictures::PictureFormat::None;
}

// The work that the open box follows; null while no box is open.
HashWork* followed = nullptr;

// Stops the box's timer. Deleted later, as this may run inside the timer's own call.
void StopTimer(HashWork& work) {
  if (!work.timer) return;
  work.timer->stop();
  work.timer->deleteLater();
  work.timer = nullptr;
}

void ShowProgress(HWND hDlg, HashWork& work) {
  if (work.decoding) {
    SetDlgItemText(hDlg, kHashFilesLineId,
                   ("Pictures: " + Grouped(work.files_done.load()) + " of " + Grouped(work.decoding_total.load())).c_str());
    SetDlgItemText(hDlg, kHashBytesLineId, "");
    return;
  }
  names::HashProgress progress;
  progress.files_done = work.files_done.load();
  progress.files_total = work.paths.size();
  SetDlgItemText(hDlg, kHashFilesLineId, HashFilesLine(progress).c_str());
  SetDlgItemText(hDlg, kHashBytesLineId, HashBytesLine(work.bytes_done.load(), work.bytes_total).c_str());
}

BOOL HASHDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      followed = reinterpret_cast<HashWork*>(lParam);
      SetWindowText(hDlg, "Reading the files");
      ShowProgress(hDlg, *followed);
      // The workers cannot reach the window: the box looks at their counts now and then instead,
      // and ends itself once they are done.
      followed->timer = new QTimer();  // owned by the work, which stops and deletes it
      QObject::connect(followed->timer, &QTimer::timeout, [hDlg] {
        if (!followed || !IsWindow(hDlg)) return;
        ShowProgress(hDlg, *followed);
        if (followed->Finished()) EndDialog(hDlg, 0);
      });
      followed->timer->start(kRefreshMilliseconds);
      return TRUE;

    case WM_COMMAND:
      if (wParam == IDCANCEL && followed) {
        // The workers stop at their next block; the box stays until they have.
        followed->cancel = true;
        SetDlgItemText(hDlg, kHashFilesLineId, "Stopping...");
        EnableWindow(GetDlgItem(hDlg, IDCANCEL), FALSE);
      }
      return FALSE;

    case WM_DESTROY:
      if (followed) StopTimer(*followed);
      followed = nullptr;
      return FALSE;

    default:
      return FALSE;
  }
}


}  // namespace

const DialogTemplate HASHBOX = {"HashBox", WS_POPUP | WS_CAPTION, 40, 40, 160, 56, "", kHashItems};

std::string HashFilesLine(const names::HashProgress& progress) {
  return "Read " + Grouped(progress.files_done) + " of " + Grouped(progress.files_total) + " files";
}

std::string HashBytesLine(std::uint64_t bytes, std::uint64_t total) {
  char line[64];
  constexpr double kMegabyte = 1024.0 * 1024.0;
  std::snprintf(line, sizeof line, "%.1f of %.1f MB", static_cast<double>(bytes) / kMegabyte,
                static_cast<double>(std::max(bytes, total)) / kMegabyte);
  return line;
}

HashOutcome FingerprintWithProgress(HWND owner, std::span<const std::string> paths) {
  HashWork work;
  work.paths = paths;
  for (const std::string& path : paths) {
    // Looked at through the host-file table, as the hashing reads them.
    struct stat info {};
    if (CurrentHostFiles().StatPath(path, &info, true) == 0 && S_ISREG(info.st_mode))
      work.bytes_total += static_cast<std::uint64_t>(info.st_size);
  }

  names::HashOptions options;  // every core
  options.cancel = &work.cancel;
  options.progress = [&work](const names::HashProgress& progress) {
    work.files_done = progress.files_done;
    work.bytes_done = progress.bytes_done;
  };
  // The pictures among the files read are then decoded (at a reduced scale) for what the
  // catalogue knows them by, under the same box and its Cancel; a cancel there leaves the rest
  // known by their bytes alone.
  const bool thumbnail = thumbs::Keeping();
  std::thread worker([&work, options, thumbnail] {
    std::vector<names::FingerprintResult> results = names::FingerprintFiles(work.paths, options);
    std::vector<std::optional<pictures::PictureFileResult>> identified(results.size());
    std::vector<std::string> pictures;
    std::vector<std::size_t> pictureOf;
    for (std::size_t i = 0; !work.cancel && i < results.size(); ++i) {
      if (results[i].status == names::FingerprintStatus::Done && BeginsAsPicture(work.paths[i])) {
        pictures.push_back(work.paths[i]);
        pictureOf.push_back(i);
      }
    }
    if (!pictures.empty()) {
      work.decoding_total = pictures.size();
      work.files_done = 0;
      work.decoding = true;
      pictures::IdentifyOptions identify;
      identify.thumbnail = thumbnail;
      identify.thumbnail_side = thumbs::kThumbnailSide;
      names::HashOptions pool = options;
      pool.progress = [&work](const names::HashProgress& progress) { work.files_done = progress.files_done; };
      std::vector<pictures::PictureFileResult> decoded = pictures::module::IdentifyPictureFiles(pictures, identify, pool);
      for (std::size_t p = 0; p < decoded.size(); ++p) {
        const names::FingerprintResult& hashed = results[pictureOf[p]];
        // A file that changed between the two reads is known by its first reading alone; a
        // picture whose decoders are missing is not known at all, as a file that cannot be read.
        const bool noDecoders = decoded[p].status == names::FingerprintStatus::Failed &&
                                decoded[p].error == pictures::kNoDecodersError;
        if (noDecoders || (decoded[p].status == names::FingerprintStatus::Done &&
                           decoded[p].fingerprint.size == hashed.fingerprint.size &&
                           decoded[p].fingerprint.hash == hashed.fingerprint.hash)) {
          identified[pictureOf[p]] = std::move(decoded[p]);
        }
      }
    }
    {
      std::lock_guard<std::mutex> guard(work.lock);
      work.results = std::move(results);
      work.pictures = std::move(identified);
      work.finished = true;
    }
    work.finished_signal.notify_all();
  });

  bool quick;
  {
    std::unique_lock<std::mutex> guard(work.lock);
    quick = work.finished_signal.wait_for(guard, kQuietWait, [&work] { return work.finished; });
  }
  if (!quick) {
    DialogBoxIndirect(ghInst, HASHBOX, owner, HASHDLGPROC, reinterpret_cast<LPARAM>(&work));
    // However the box ended (its owner may have gone), nothing of it follows the work any more,
    // and the work stops before it is given back.
    StopTimer(work);
    followed = nullptr;
    if (!work.Finished()) work.cancel = true;
  }
  worker.join();

  HashOutcome outcome;
  outcome.results = std::move(work.results);
  outcome.pictures = std::move(work.pictures);
  for (const names::FingerprintResult& result : outcome.results) {
    if (result.status == names::FingerprintStatus::Cancelled) outcome.cancelled = true;
  }
  return outcome;
}
