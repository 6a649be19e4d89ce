/*
 * Shows repeated message boxes and checks that MessageLog writes each distinct text when it first
 * comes and adds the totals on Finish.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/message_log.h"
#include "platform/kernel/msgbox.h"

namespace {

void Show(const char* text) { MessageBox(0, text, "TavroLin", MB_OK | MB_ICONINFORMATION); }

TEST(CliMessageLog, WritesEachTextOnceAndHowOftenItCameInTheEnd) {
  std::ostringstream err;
  // Show is never handed the log, so this must exist before the first MessageBox for the texts to
  // reach err.
  MessageLog log(err);
  for (int i = 0; i < 452; ++i) Show("FCP014 error on lseek");
  Show("FCP011 error writing to data file");
  Show("FCP011 error writing to data file");
  Show("FCP001 error writing index file");
  EXPECT_EQ(err.str(),
            "TavroLin: FCP014 error on lseek\n"
            "TavroLin: FCP011 error writing to data file\n"
            "TavroLin: FCP001 error writing index file\n");
  log.Finish();
  // The totals count the first showing too, and FCP001, shown once, gets none.
  EXPECT_EQ(err.str(),
            "TavroLin: FCP014 error on lseek\n"
            "TavroLin: FCP011 error writing to data file\n"
            "TavroLin: FCP001 error writing index file\n"
            "tavrolin-cli: the message \"TavroLin: FCP014 error on lseek\" was shown 452 times in all\n"
            "tavrolin-cli: the message \"TavroLin: FCP011 error writing to data file\" was shown 2 times in all\n");
}

}  // namespace
