/*
 * The installed handler counts each box in texts_ and prints only first showings; Finish turns the
 * counts into totals and empties the map, so a text shown later counts as new.
 */
#include "cli/message_log.h"

#include <algorithm>
#include <vector>

#include "cli/escaping.h"
#include "cli/progress.h"
#include "platform/kernel/msgbox.h"

MessageLog::MessageLog(std::ostream& err, Progress* progress) : err_(err), progress_(progress) {
  SetMessageBoxService([this](const MessageBoxCall& call) {
    ++order_;
    std::string line = call.caption + ": " + call.text;
    auto [seen, first] = texts_.try_emplace(line, Seen{order_, 0});
    if (++seen->second.times == 1) {
      if (progress_) progress_->Hide();
      err_ << line << '\n' << std::flush;
    }
    return IDOK;
  });
}

MessageLog::~MessageLog() {
  // The handler captures this, so it is taken out before the members it uses go away.
  SetMessageBoxService({});
  Finish();
}

void MessageLog::Finish() {
  // The pointers reach into the keys of texts_, which is therefore cleared only after the lines
  // are written.
  std::vector<std::pair<const std::string*, Seen>> repeated;
  for (const auto& [line, seen] : texts_) {
    if (seen.times > 1) repeated.emplace_back(&line, seen);
  }
  std::sort(repeated.begin(), repeated.end(),
            [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
  if (!repeated.empty() && progress_) progress_->Hide();
  for (const auto& [line, seen] : repeated) {
    err_ << "tavrolin-cli: the message \"" << Escaped(*line) << "\" was shown " << seen.times << " times in all\n";
  }
  err_ << std::flush;
  texts_.clear();
}
