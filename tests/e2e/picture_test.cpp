// The README's picture of the program at work: the screen after solving an underdetermined
// system, drawn from the terminal's cells. `make picture` runs this with MERKO_PICTURE_OUT set to
// docs/screen.svg; in the test suite it goes to the session's temporary directory and is compared
// with docs/screen.svg, so that the README's picture cannot drift from the screens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"
#include "support/screen_svg.h"

namespace merko::testing {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

ScreenCells BlankScreen(int columns, int rows) {
  ScreenCells screen;
  screen.Columns = columns;
  screen.Rows = rows;
  screen.Cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                      TermCell{});
  return screen;
}

TermCell Glyph(std::string glyph, int foreground, int background) {
  TermCell cell;
  cell.Glyph = std::move(glyph);
  cell.Foreground = foreground;
  cell.Background = background;
  return cell;
}

TEST(ScreenSvg, EscapesGlyphsAndPlacesEveryOneOnItsColumn) {
  ScreenCells screen = BlankScreen(6, 1);
  const char* glyphs[] = {"<", "&", ">", "┌", "\x07", "ö"};
  for (int column = 1; column <= 6; ++column)
    screen.Cells[column - 1] = Glyph(glyphs[column - 1], 7, 0);
  std::string svg = ScreenSvg(screen, "a < b");
  EXPECT_NE(svg.find(">&lt;&amp;&gt;┌ ö</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("x=\"0 9 18 27 36 45\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>a &lt; b</title>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find('\x07'), std::string::npos);
}

TEST(ScreenSvg, OneRectPerBackgroundRunAndOneTextPerForegroundRun) {
  // A status line in black on light grey after two plain cells, and a bright word in the middle.
  ScreenCells screen = BlankScreen(8, 2);
  for (int column = 3; column <= 8; ++column) screen.Cells[column - 1] = Glyph("x", 0, 7);
  screen.Cells[8 + 2] = Glyph("A", 15, 0);
  screen.Cells[8 + 3] = Glyph("B", 15, 0);
  TermCell blinking = Glyph("!", 0, 7);
  blinking.Blink = true;
  screen.Cells[8 + 6] = blinking;
  std::string svg = ScreenSvg(screen, "t");
  // Row 1: black (2 cells), grey (6 cells); row 2: black up to the blinking cell, grey, black.
  EXPECT_EQ(Count(svg, "<rect"), 5u) << svg;
  EXPECT_NE(svg.find("<rect x=\"18\" y=\"0\" width=\"54\" height=\"16\" fill=\"#aaaaaa\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("fill=\"#ffffff\" xml:space=\"preserve\">AB</text>"), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("class=\"k\" xml:space=\"preserve\">!</text>"), std::string::npos) << svg;
  // Blank cells draw no text.
  EXPECT_EQ(Count(svg, "<text"), 3u) << svg;
}

TEST(ScreenSvg, ReverseVideoAndDefaultColoursFallBackToTheConsolePalette) {
  ScreenCells screen = BlankScreen(2, 1);
  TermCell reversed = Glyph("R", 4, 1);  // blue on red, reversed: red on blue
  reversed.Reverse = true;
  screen.Cells[0] = reversed;
  screen.Cells[1] = Glyph("D", -1, -1);
  std::string svg = ScreenSvg(screen, "t");
  EXPECT_NE(svg.find("fill=\"#0000aa\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#aa0000\" xml:space=\"preserve\">R</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#aaaaaa\" xml:space=\"preserve\">D</text>"), std::string::npos) << svg;
}

// Enters x1+x2+x3=1, 2x1+2x2+2x3=2, 3x1+3x2+3x3=3 with F5 and solves it with F8 without the
// single-step trace.
TEST(Picture, ScreenAfterSolvingAnUnderdeterminedSystem) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(
      TypeSystem(session, {{"1", "1", "1", "1"}, {"2", "2", "2", "2"}, {"3", "3", "3", "3"}}));
  ASSERT_NO_FATAL_FAILURE(PressSolve(session, "n"));
  ASSERT_TRUE(session.WaitFor([&] {
    return session.ScreenText().find("der Form:") != std::string::npos &&
           session.RowText(25).find("ESC:End") != std::string::npos;
  })) << session.ScreenText();
  ASSERT_TRUE(session.Settle());

  std::string svg =
      ScreenSvg(CaptureScreen(session), "MERKO: the solution set of an underdetermined system");
  const char* target = std::getenv("MERKO_PICTURE_OUT");
  std::string path = target != nullptr && *target != '\0' ? target : session.Path("screen.svg");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  ASSERT_EQ(written.str(), svg) << path;
  if (target == nullptr || *target == '\0') {
    std::ifstream committed(std::string(MERKO_SOURCE_DIR) + "/docs/screen.svg", std::ios::binary);
    std::stringstream picture;
    picture << committed.rdbuf();
    EXPECT_TRUE(picture.str() == svg) << "docs/screen.svg differs from the screen; `make picture` "
                                         "draws it anew. The screen:\n"
                                      << session.ScreenText();
  }

  for (const char* text : {"Das lineare Gleichungssystem lautet:",
                           "Die Lösungsmenge besteht aus allen Vektoren der Form:", "x = ",
                           "F1-Hilf F2-Sav F3-Lad F4-reMov F5-Neu F6-Korr F7-Zeig F8-Rech", "MERKO",
                           "┌", "┘", "│", "→", " + "}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(Count(svg, "<text"), Count(svg, "</text>"));
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

}  // namespace
}  // namespace merko::testing
