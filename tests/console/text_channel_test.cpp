/*
 * Checks the write functions for text channels, using a channel that collects the text or returns
 * a chosen error code. A code returned by Deliver becomes pending, and later writes are dropped
 * until TakeIoResult has fetched and cleared it; CheckIo instead ends the program with the code.
 */
#include "console/text_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/io_error.h"

namespace merko {
namespace {

class Recorder final : public TextChannel {
 public:
  std::string Text;
  int FailWith = 0;
  int Deliver(std::string_view t) override {
    if (FailWith != 0) return FailWith;
    Text += t;
    return 0;
  }
};

TEST(TextChannel, FieldWidthsPadOnTheLeftAndNeverCut) {
  Recorder r;
  WriteText(r, "abc", 5);
  WriteText(r, "abcdef", 3);
  WriteInteger(r, 7, 10);
  WriteInteger(r, -12, 0);
  WriteChar(r, 'x', 2);
  WriteNewLine(r);
  EXPECT_EQ(r.Text, "  abcabcdef         7-12 x\r\n");
}

TEST(TextChannel, AFailureStaysPendingAndDropsLaterWrites) {
  Recorder r;
  r.FailWith = 160;
  WriteText(r, "a", 0);
  EXPECT_EQ(PendingIoError(), 160);
  r.FailWith = 0;
  WriteText(r, "b", 0);
  // The "b" is missing although the channel works again, because 160 was still pending.
  EXPECT_EQ(r.Text, "");
  EXPECT_EQ(TakeIoResult(), 160);
  EXPECT_EQ(PendingIoError(), 0);
  WriteText(r, "c", 0);
  EXPECT_EQ(r.Text, "c");
}

TEST(IoErrorStop, ReportsCodeAndPlaceAndExitsWithTheCode) {
  EXPECT_EXIT(
      {
        // The report goes to standard output; the death test reads standard error.
        dup2(2, 1);
        SetIoError(101);
        CheckIo(IoPlace{0x0004, 0x003A});
      },
      ::testing::ExitedWithCode(101), "Runtime error 101 at 0004:003A\\.");
}

}  // namespace
}  // namespace merko
