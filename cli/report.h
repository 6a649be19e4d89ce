#pragma once
// The results of a command on standard output, one record for each file or name, in the form the
// user chose: tab-separated lines (the default), NUL-terminated records (-0), or one JSON object a
// line (--json). Commands name their fields and leave the writing to this class, so that every
// command escapes names the same way and a new kind of line is a new word, not new code.
//
// Every write is checked. Once one has failed (a full disk, a closed standard output), nothing
// more is written and failed() says so, with the system's reason: a command that only reads
// stops there, one that changes the catalogue goes on to its end, and the tool says what failed.

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

class Progress;

enum class OutputFormat {
  Lines,  // fields separated by tabs, each escaped (escaping.h), the record ended by a newline
  Nul,    // the same, but a path field is written raw and the record is ended by a NUL byte
  Json,   // {"key":"value",...} and a newline, every text a JSON string, numbers as numbers
  None,   // nothing at all (-q): the exit code and the messages on standard error tell the outcome
};

// One field of a record. key names it in JSON; the other forms write only the value.
struct Field {
  enum class Kind { Text, Path, Number, Date, JsonText };
  const char* key;
  std::string_view text;
  Kind kind = Kind::Text;
  long long number = 0;

  static Field Text(const char* key, std::string_view text) { return {key, text, Kind::Text, 0}; }
  // A host path as the user gave it: the one field that -0 writes raw, for xargs -0 and the like.
  // A record's path is its last field, so that a reader of -0 output may take everything after the
  // fields before it as the path, tabs included.
  static Field Path(std::string_view path) { return {"path", path, Kind::Path, 0}; }
  static Field Number(const char* key, long long number) { return {key, {}, Kind::Number, number}; }
  // A record's date as it is stored, "MM/DD/YY", which the window shows and the lines keep; JSON
  // writes it as ISO 8601, "YYYY-MM-DD" (dates.h), or as it is stored when it is no day at all.
  static Field Date(const char* key, std::string_view stored) { return {key, stored, Kind::Date, 0}; }
  // A text that only a JSON object carries (the date a picture was taken), so that the lines of
  // the other forms keep their fields.
  static Field JsonText(const char* key, std::string_view text) { return {key, text, Kind::JsonText, 0}; }
};

class Report {
 public:
  // progress, when given, is hidden before each record, since both share one terminal.
  Report(std::ostream& out, OutputFormat format, Progress* progress = nullptr);

  void Write(std::initializer_list<Field> fields) { Write(std::span<const Field>(fields.begin(), fields.size())); }
  void Write(std::span<const Field> fields);

  // Hands what was written to the system at once: a result that stands for a change on disk must
  // be readable by then, even if the tool is killed a moment later (a pipe buffers it otherwise).
  void Flush();

  OutputFormat format() const { return format_; }

  // Whether a write or a flush failed; error() is then its errno (EIO when the stream gave none).
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }

 private:
  std::ostream& out_;
  OutputFormat format_;
  Progress* progress_;
  int error_ = 0;
  std::string record_;  // kept between records, so that its memory is reused
};
