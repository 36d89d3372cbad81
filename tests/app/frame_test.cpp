/*
 * Draws the frame through a scripted terminal and compares the resulting 80 by 25 screen model
 * with the expected characters, attributes and final cursor position.
 */
#include "app/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;

TEST(Frame, MatchesTheScreenLayout) {
  ScriptedTerminal term;
  Console console{term};
  DrawFrame(console);
  const ScreenModel& m = console.Model();
  EXPECT_EQ(
      RowText(m, 1), "╔" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "═";
        return s;
      }() + "╗");
  // The blanks are fixed, so the row fills 80 columns only while MERKO_VERSION keeps its length.
  EXPECT_EQ(RowText(m, 2),
            "║MERKO " MERKO_VERSION
            "          Lineare Algebra - MERKOscher Algorithmus                   ║");
  EXPECT_EQ(RowText(m, 3).substr(0, 3), "╠");
  EXPECT_EQ(RowText(m, 3, 80, 80), "╣");
  std::vector<std::uint8_t> row2 = RowAttributes(m, 2);
  EXPECT_EQ(row2[0], 7);
  EXPECT_EQ(row2[79], 7);
  // Leaving out the first and last cell drops the borders, which keep 7, and compares the 78 cells
  // between them.
  EXPECT_EQ(std::vector<std::uint8_t>(row2.begin() + 1, row2.end() - 1),
            std::vector<std::uint8_t>(78, 120));
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(RowText(m, row, 1, 1), "║");
    EXPECT_EQ(RowText(m, row, 80, 80), "║");
    EXPECT_EQ(RowText(m, row, 2, 79), std::string(78, ' '));
  }
  EXPECT_EQ(RowText(m, 25), std::string(80, ' '));
  EXPECT_EQ(m.AbsoluteCursorColumn(), 1);
  EXPECT_EQ(m.AbsoluteCursorRow(), 25);
}

}  // namespace
}  // namespace merko
