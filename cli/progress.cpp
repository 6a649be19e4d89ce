#include "cli/progress.h"

#include <cstdio>

namespace {

// After this long a command counts as long and shows its progress; then it is redrawn this often.
constexpr std::chrono::milliseconds kFirstShown{1000};
constexpr std::chrono::milliseconds kRefresh{200};

// 1234567 as "1,234,567".
std::string Grouped(long long number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return number < 0 ? "-" + out : out;
}

}  // namespace

std::string FormatProgress(long long seen, long long done, double seconds) {
  long long rate = seconds > 0 ? static_cast<long long>(done / seconds + 0.5) : 0;
  return Grouped(seen) + " seen, " + Grouped(done) + " done, " + Grouped(rate) + " files/s";
}

std::string FormatBytes(std::uint64_t done, std::uint64_t seen) {
  const bool giga = seen >= 1'000'000'000;
  const double unit = giga ? 1e9 : 1e6;
  char text[64];
  std::snprintf(text, sizeof text, ", %.1f of %.1f %s", static_cast<double>(done) / unit,
                static_cast<double>(seen) / unit, giga ? "GB" : "MB");
  return text;
}

Progress::Progress(std::ostream& err, bool terminal, Clock clock)
    : err_(err), terminal_(terminal), clock_(std::move(clock)) {
  if (terminal_) {
    start_ = clock_();
    next_ = start_ + kFirstShown;
  }
}

Progress::~Progress() { Hide(); }

void Progress::Refresh() {
  // Reading the clock costs far less than the file's own work, but a folder walk does nothing
  // else per file, so it is read only every few files.
  if (((seen_ + done_) & 63) != 0) return;
  Draw();
}

void Progress::Draw() {
  const auto now = clock_();
  if (now < next_) return;
  next_ = now + kRefresh;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // "\r" goes back to the line's start and "\033[K" clears what a longer line left behind.
  err_ << '\r' << "tavrolin-cli: " << FormatProgress(seen_, done_, seconds)
       << (bytesSeen_ > 0 ? FormatBytes(bytesDone_, bytesSeen_) : std::string()) << "\033[K" << std::flush;
  shown_ = true;
}

void Progress::Hide() {
  if (!shown_) return;
  err_ << "\r\033[K" << std::flush;
  shown_ = false;
}
