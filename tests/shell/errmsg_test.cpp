/*
 * Checks ErrMsg through a MessageRecorder, which captures message boxes so that their text,
 * caption, style and owner can be compared, for known numbers and for numbers outside the
 * catalogue.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/stringtable.h"
#include "shell/TAVROLIN.h"
#include "tests/support/message_recorder.h"

namespace {

TEST(ErrMsg, ShowsTheCatalogueTextInAnInformationBoxOwnedByTheCaller) {
  MessageRecorder boxes;
  ErrMsg(7, 21);
  ASSERT_EQ(boxes.calls().size(), 1u);
  const MessageBoxCall& box = boxes.calls()[0];
  EXPECT_EQ(box.text, "INF021 drive does not exist ");  // the trailing blank is part of the text
  EXPECT_EQ(box.caption, "TavroLin");
  EXPECT_EQ(box.style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(box.owner, 7);
}

TEST(ErrMsg, ShowsEveryTextOfTheCatalogueWhole) {
  MessageRecorder boxes;
  for (const StringResource& entry : StringTable()) {
    // The recorder would otherwise still hold the box of the previous entry, and the comparison
    // with a one-element list would fail from the second entry on.
    boxes.clear();
    ErrMsg(0, entry.id);
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{entry.text}) << "message " << entry.id;
    EXPECT_EQ(boxes.calls()[0].owner, 0);
  }
}

TEST(ErrMsg, NamesANumberTheCatalogueLacks) {
  MessageRecorder boxes;
  for (UINT missing : {0u, 4u, 36u, 65535u}) {
    boxes.clear();
    ErrMsg(0, missing);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Unknown message number " + std::to_string(missing)});
    EXPECT_EQ(boxes.calls()[0].caption, "TavroLin");
  }
}

}  // namespace
