/*
 * Builds each record whole in record_, in the chosen format, and then hands it to the stream in
 * one insertion. Write and Flush both keep their outcome in error_, and once that is nonzero both
 * return at once, so the first errno stays.
 */
#include "cli/report.h"

#include <cerrno>

#include "cli/dates.h"
#include "cli/escaping.h"
#include "cli/progress.h"

Report::Report(std::ostream& out, OutputFormat format, Progress* progress)
    : out_(out), format_(format), progress_(progress) {}

namespace {

// The errno of the write that failed on out, which the stream keeps no record of: the system call
// under it set errno, and nothing has run since. EIO when nothing set it.
int WriteError(const std::ostream& out) { return out ? 0 : errno != 0 ? errno : EIO; }

}  // namespace

void Report::Write(std::span<const Field> fields) {
  if (format_ == OutputFormat::None || failed()) return;
  record_.clear();
  if (format_ == OutputFormat::Json) {
    record_ += '{';
    bool first = true;
    for (const Field& field : fields) {
      if (!first) record_ += ',';
      first = false;
      AppendJsonString(record_, field.key);
      record_ += ':';
      if (field.kind == Field::Kind::Number) {
        record_ += std::to_string(field.number);
      } else if (field.kind == Field::Kind::Date) {
        std::optional<std::string> iso = IsoDate(field.text);
        AppendJsonString(record_, iso ? std::string_view(*iso) : field.text);
      } else {
        AppendJsonString(record_, field.text);
      }
    }
    record_ += "}\n";
  } else {
    bool first = true;
    for (const Field& field : fields) {
      // Skipped before the tab is added, so a JsonText between two other fields leaves one tab
      // between them, not two.
      if (field.kind == Field::Kind::JsonText) continue;
      if (!first) record_ += '\t';
      first = false;
      if (field.kind == Field::Kind::Number) {
        record_ += std::to_string(field.number);
      } else if (field.kind == Field::Kind::Path && format_ == OutputFormat::Nul) {
        record_ += field.text;
      } else {
        AppendEscaped(record_, field.text);
      }
    }
    record_ += format_ == OutputFormat::Nul ? '\0' : '\n';
  }
  // Hide may write to its own stream and so set errno, which is why it runs before errno is
  // cleared; a value left from earlier work would otherwise pass for this write's reason.
  if (progress_) progress_->Hide();
  errno = 0;
  out_ << record_;
  error_ = WriteError(out_);
}

void Report::Flush() {
  if (failed()) return;
  errno = 0;
  out_.flush();
  error_ = WriteError(out_);
}
