#include "cli/progress.h"

#include <algorithm>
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

// The unit of 1000s for bytes, and bytes in it: "9.8" of "GB", or "512" of "bytes".
struct ByteUnit {
  double scale;
  const char* name;
};

ByteUnit UnitFor(double bytes) {
  static constexpr ByteUnit kUnits[] = {{1, "bytes"}, {1e3, "kB"}, {1e6, "MB"}, {1e9, "GB"}, {1e12, "TB"}};
  const ByteUnit* unit = &kUnits[0];
  for (const ByteUnit& larger : kUnits) {
    if (bytes >= larger.scale) unit = &larger;
  }
  return *unit;
}

std::string InUnit(double bytes, const ByteUnit& unit) {
  if (unit.scale == 1) return Grouped(static_cast<long long>(bytes + 0.5));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / unit.scale);
  return text;
}

}  // namespace

std::string FormatProgress(long long seen, long long done, std::uint64_t bytesSeen, std::uint64_t bytesDone,
                           double seconds) {
  std::string line = Grouped(done) + " of " + Grouped(seen) + " files, ";
  if (bytesSeen == 0) {
    const long long rate = seconds > 0 ? static_cast<long long>(done / seconds + 0.5) : 0;
    return line + Grouped(rate) + " files/s";
  }
  const ByteUnit unit = UnitFor(static_cast<double>(std::max(bytesSeen, bytesDone)));
  const double rate = seconds > 0 ? static_cast<double>(bytesDone) / seconds : 0;
  const ByteUnit rateUnit = UnitFor(rate);
  return line + InUnit(static_cast<double>(bytesDone), unit) + " of " + InUnit(static_cast<double>(bytesSeen), unit) +
         " " + unit.name + ", " + InUnit(rate, rateUnit) + " " + rateUnit.name + "/s";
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
  err_ << '\r' << "tavrolin-cli: " << FormatProgress(seen_, done_, bytesSeen_, bytesDone_, seconds) << "\033[K"
       << std::flush;
  shown_ = true;
}

void Progress::Hide() {
  if (!shown_) return;
  err_ << "\r\033[K" << std::flush;
  shown_ = false;
}
