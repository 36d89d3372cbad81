#include "console/screen_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace merko {
namespace {

// Readable codes, so that a frame reads like "<7>[clear]<1,1>x".
TerminalCodes TestCodes() {
  // The painter passes positions as row, column counted from 0, while the model's MoveCursor takes
  // column, row counted from 1. MoveCursor(3, 2) therefore shows as <2,3>.
  TerminalCodes codes;
  codes.Move = [](int row, int column) {
    return "<" + std::to_string(row + 1) + "," + std::to_string(column + 1) + ">";
  };
  codes.Attribute = [](std::uint8_t a) { return "{" + std::to_string(a) + "}"; };
  codes.Clear = "[clear]";
  return codes;
}

TEST(ScreenPainter, FirstFrameClearsAndDrawsOnlyWhatIsNotBlank) {
  ScreenModel screen;
  ScreenPainter painter(TestCodes());
  screen.MoveCursor(3, 2);
  screen.Put('a');
  EXPECT_EQ(painter.Frame(screen), "{7}[clear]<2,3>a");
}

TEST(ScreenPainter, SendsOnlyTheChangedCells) {
  struct Case {
    const char* Name;
    std::function<void(ScreenModel&)> Change;
    std::string Want;
  };
  const Case cases[] = {
      {"nothing", [](ScreenModel&) {}, ""},
      // A typed digit right behind the last one: the glyph alone.
      {"next_digit", [](ScreenModel& s) { s.Put('2'); }, "2"},
      {"attribute_change",
       [](ScreenModel& s) {
         s.SetAttribute(120);
         s.Put('3');
       },
       "{120}3"},
      {"elsewhere",
       [](ScreenModel& s) {
         s.MoveCursor(1, 5);
         s.Put('z');
       },
       "<5,1>z"},
      {"cursor_only", [](ScreenModel& s) { s.MoveCursor(10, 10); }, "<10,10>"},
      {"blank_over_text",
       [](ScreenModel& s) {
         // Drawing the blank moves the terminal's cursor to column 2 while the model's stays at 1,
         // so a second move must follow.
         s.MoveCursor(1, 1);
         s.ClearToEol();
       },
       "<1,1> <1,1>"},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    ScreenPainter painter(TestCodes());
    screen.Put('1');
    (void)painter.Frame(screen);
    // The terminal already shows "1" with the cursor behind it in column 2, so the next frame
    // holds just the change.
    c.Change(screen);
    EXPECT_EQ(painter.Frame(screen), c.Want) << c.Name;
  }
}

TEST(ScreenPainter, TheCursorPositionIsUnknownAfterTheLastColumn) {
  ScreenModel screen;
  ScreenPainter painter(TestCodes());
  (void)painter.Frame(screen);
  screen.SetWindow(1, 1, 80, 2);
  screen.MoveCursor(80, 1);
  screen.Put('x');  // wraps the model's cursor to (1, 2)
  // The move to <2,1> is sent although the model has wrapped there, because terminals differ in
  // where the cursor stands after the last column.
  EXPECT_EQ(painter.Frame(screen), "<1,80>x<2,1>");
}

TEST(ScreenPainter, ForgetDrawsEverythingAgain) {
  ScreenModel screen;
  ScreenPainter painter(TestCodes());
  screen.Put('q');
  (void)painter.Frame(screen);
  painter.Forget();
  EXPECT_EQ(painter.Frame(screen), "{7}[clear]q");
}

// The console clears the marks once the terminal has shown the model; a painter that looked at
// a cell written before that, unmarked, would draw it again here.
TEST(ScreenPainter, LooksOnlyAtTheCellsMarkedAsChanged) {
  ScreenModel screen;
  ScreenPainter painter(TestCodes());
  (void)painter.Frame(screen);
  screen.MoveCursor(1, 5);
  screen.Put('x');
  screen.MoveCursor(1, 9);
  screen.Put('w');
  screen.ClearChanges();
  screen.MoveCursor(10, 5);
  screen.Put('y');
  EXPECT_EQ(painter.Frame(screen), "<5,10>y");
}

TEST(ScreenPainter, LooksAtEveryCellWhereTheMarksSayNothingOfWhatIsDrawn) {
  struct Case {
    const char* Name;
    std::function<void(ScreenPainter&, ScreenModel& shown, ScreenModel& other)> Before;
    std::string Want;
  };
  const Case cases[] = {
      // Another model's marks speak of that model alone.
      {"another_model",
       [](ScreenPainter& p, ScreenModel&, ScreenModel& other) { (void)p.Frame(other); },
       "<1,1>q<5,3>r"},
      // The terminal was cleared: the first frame draws what differs from a blank.
      {"forgotten", [](ScreenPainter& p, ScreenModel&, ScreenModel&) { p.Forget(); },
       "{7}[clear]q<5,3>r"},
  };
  for (const Case& c : cases) {
    ScreenModel shown;
    ScreenModel other;
    ScreenPainter painter(TestCodes());
    shown.Put('q');
    shown.MoveCursor(3, 5);
    shown.Put('r');
    (void)painter.Frame(shown);
    shown.ClearChanges();
    other.Put('s');
    other.ClearChanges();
    c.Before(painter, shown, other);
    EXPECT_EQ(painter.Frame(shown), c.Want) << c.Name;
  }
}

// Paints every Present with the readable codes and keeps the frames; the keys come from a text.
class PaintingTerminal final : public Terminal {
 public:
  explicit PaintingTerminal(std::string keys) : keys_(std::move(keys)) {}
  void Present(const ScreenModel& screen) override { Frames.push_back(painter_.Frame(screen)); }
  Key NextKey() override { return Key{static_cast<std::uint8_t>(keys_.at(next_++)), 0}; }
  bool NextKeyWithin(int /*milliseconds*/, Key& key) override {
    if (next_ == keys_.size()) return false;
    key = NextKey();
    return true;
  }
  std::int64_t Milliseconds() override { return 0; }
  void Bell() override {}
  void Tone(int /*hz*/) override {}
  void Wait(int /*milliseconds*/) override {}

  std::vector<std::string> Frames;

 private:
  ScreenPainter painter_{TestCodes()};
  std::string keys_;
  std::size_t next_ = 0;
};

// The console clears the marks after each Present, not before: every frame still holds what was
// written since the last one, and a typed digit is its glyph alone.
TEST(ScreenPainter, ThroughTheConsoleEveryFrameHoldsWhatWasWrittenSinceTheLast) {
  PaintingTerminal terminal("12\b3\r");
  Console console(terminal);
  console.MoveCursor(3, 2);
  EXPECT_EQ(console.ReadLine(), "13");
  console.Put("ok");
  console.Wait(0);
  const std::vector<std::string> want = {"{7}[clear]<2,3>", "1", "2",
                                         "<2,4> <2,4>",     "3", "<3,1>ok"};
  EXPECT_EQ(terminal.Frames, want);
}

TEST(ScreenPainter, NoCellReachesTheTerminalAsAControlCharacter) {
  ScreenModel screen;
  ScreenPainter painter(AnsiCodes());
  // The 256 cells hold the 252 codes written without scrolling any away.
  screen.SetWindow(1, 1, 16, 16);
  for (int code = 0; code < 256; ++code) {
    if (code == 7 || code == 8 || code == 10 || code == 13) continue;  // acted on, not stored
    screen.Put(static_cast<std::uint8_t>(code));
  }
  std::string frame = painter.Frame(screen);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // A plain char may be signed, and bytes from 0x80 up would then compare as negative.
    auto byte = static_cast<unsigned char>(frame[i]);
    if (byte == 0x1B) {
      // Only the painter's own CSI sequences: ESC [ parameters final-byte.
      ASSERT_LT(i + 1, frame.size());
      EXPECT_EQ(frame[i + 1], '[') << i;
      // The rest of the sequence is printable and passes the check below.
      continue;
    }
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " at " << i;
  }
}

TEST(AnsiCodes, ConsoleColoursMapOntoTheTerminalsOrder) {
  // The low four bits are the foreground, the next three the background and the top bit blinking.
  // Red and blue change places: 0x14 has 4 in front and 1 behind, which become 31 and 44.
  TerminalCodes codes = AnsiCodes();
  EXPECT_EQ(codes.Attribute(7), "\x1b[0;37;40m");
  EXPECT_EQ(codes.Attribute(120), "\x1b[0;90;47m");    // dark grey on light grey
  EXPECT_EQ(codes.Attribute(240), "\x1b[0;30;47;5m");  // blinking black on light grey
  EXPECT_EQ(codes.Attribute(0x14), "\x1b[0;31;44m");   // red on blue
  EXPECT_EQ(codes.Attribute(15), "\x1b[0;97;40m");
  EXPECT_EQ(codes.Move(24, 79), "\x1b[25;80H");
}

}  // namespace
}  // namespace merko
