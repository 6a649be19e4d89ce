// What an add takes of a file by what reading it found, for the window and the tool alike.

#include "app/addcontent.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(AddContent, ANameOrAReadFileIsTakenAndAFileThatCannotBeReadIsNot) {
  using names::FingerprintStatus;
  struct Case {
    FingerprintStatus status;
    int error;
    ContentState state;
    bool taken;
    const char* reason;  // when not taken
  } cases[] = {
      {FingerprintStatus::Done, 0, ContentState::Known, true, nullptr},
      {FingerprintStatus::Failed, ENOENT, ContentState::NameOnly, true, nullptr},  // gone from the card
      {FingerprintStatus::Failed, ELOOP, ContentState::NameOnly, true, nullptr},   // a link now
      {FingerprintStatus::Failed, EINVAL, ContentState::NameOnly, true, nullptr},  // a FIFO now
      {FingerprintStatus::Failed, EISDIR, ContentState::NameOnly, true, nullptr},
      {FingerprintStatus::Failed, EACCES, ContentState::Unreadable, false, "cannot read: Permission denied"},
      {FingerprintStatus::Failed, EIO, ContentState::Unreadable, false, "cannot read: Input/output error"},
      {FingerprintStatus::Changed, 0, ContentState::Changing, false, "changed while read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    names::FingerprintResult reading;
    reading.status = c.status;
    reading.error = c.error;
    reading.fingerprint.size = 7;
    const FileContent content = ContentOfReading(reading);
    EXPECT_EQ(content.state, c.state);
    EXPECT_EQ(content.fingerprint.has_value(), c.state == ContentState::Known);
    EXPECT_EQ(AddTakes(content), c.taken);
    if (c.reason) {
      EXPECT_EQ(UnreadableReason(content), c.reason);
    }
  }
}

}  // namespace
