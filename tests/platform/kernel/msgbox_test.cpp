/*
 * Checks the message box service twice: with its default output, one line on standard error, and
 * with a MessageRecorder that keeps the arguments of the call.
 */
#include "platform/kernel/msgbox.h"

#include <gtest/gtest.h>

#include "tests/support/message_recorder.h"

namespace {

TEST(MessageBoxService, TheDefaultWritesOneLineToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(0, "FCP005 error reopening data file", "TavroLin", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TavroLin: FCP005 error reopening data file\n");
}

TEST(MessageBoxService, ARecorderSeesOwnerTextCaptionAndStyle) {
  // Constructing the recorder is all the setup there is, so it has to exist before MessageBox is
  // called.
  MessageRecorder recorder;
  MessageBox(7, "text", "TavroLin", MB_OK | MB_ICONINFORMATION);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].owner, 7);
  EXPECT_EQ(recorder.calls()[0].text, "text");
  EXPECT_EQ(recorder.calls()[0].caption, "TavroLin");
  EXPECT_EQ(recorder.calls()[0].style, MB_OK | MB_ICONINFORMATION);
}

}  // namespace
