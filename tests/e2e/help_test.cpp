// The help screen in a real terminal: both keys give it, it replaces what the work area showed,
// and the key line stays below it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "support/pty_session.h"

namespace merko::testing {
namespace {

const std::string kFirstLine = " MERKO - Algorithmus";

struct Shown {
  std::vector<std::string> Rows;        // rows 1 to 25
  std::vector<std::vector<int>> Attrs;  // likewise
};

Shown Capture(const PtySession& session) {
  Shown shown;
  for (int row = 1; row <= 25; ++row) {
    shown.Rows.push_back(session.RowText(row, 1, 80));
    shown.Attrs.push_back(session.RowAttributes(row, 1, 80));
  }
  return shown;
}

::testing::AssertionResult WaitForHelp(PtySession& session) {
  if (session.WaitFor([&] {
        return session.RowText(4, 2, 79).rfind(kFirstLine, 0) == 0 &&
               session.RowText(23, 2, 79).rfind(" rechnung gewählt werden.", 0) == 0 &&
               KeyLineShown(session);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no help screen:\n" << session.ScreenText();
}

// What a person reads in the work area; the credit line (row 6) only has to name the program.
void ExpectHelpScreen(const PtySession& session) {
  SCOPED_TRACE("the screen:\n" + session.ScreenText());
  struct Row {
    int Number;
    std::string Text;
  };
  for (const Row& r : std::vector<Row>{
           {4, kFirstLine},
           {5, " zur Lösung linearer Gleichungssysteme bis Dimension 9."},
           {7, ""},
           {8, " F1- Dieser Hilfebildschirm"},
           {11, " F4- Löschen einer fehlerhaften oder unnützen Aufgabe"},
           {17, " ESC- Programmende"},
           {18, ""},
           {19, " Jeden Menüpunkt erreicht man über Funktionstasten oder Buchstaben."},
           {21, " Die Rechengenauigkeit beträgt 12 Stellen."},
           {22, " Es kann zwischen Einzelschrittverfahren und direkter Lösungsbe-"},
           {23, " rechnung gewählt werden."},
           {24, ""},
       }) {
    std::string expected = r.Text;
    std::size_t glyphs = 0;
    for (unsigned char c : expected) glyphs += (c & 0xC0) != 0x80 ? 1 : 0;
    expected += Blanks(static_cast<int>(78 - glyphs));
    EXPECT_EQ(session.RowText(r.Number, 2, 79), expected) << "row " << r.Number;
  }
  EXPECT_EQ(session.RowText(6, 1, 7), "║ MERKO");
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(session.RowText(row, 1, 1) + session.RowText(row, 80, 80), "║║") << "row " << row;
    EXPECT_EQ(session.RowAttributes(row, 2, 79), std::vector<int>(78, 7)) << "row " << row;
  }
  EXPECT_EQ(session.RowText(25, 1, 79), kKeyLine);
  EXPECT_EQ(session.RowAttributes(25, 1, 79), std::vector<int>(79, 120));
}

TEST(HelpScreen, EveryHelpKeyGivesTheSameScreenWithTheKeyLineKept) {
  struct Case {
    const char* Name;
    std::function<void(PtySession&)> Press;
  };
  std::vector<Case> cases = {
      {"F1", [](PtySession& s) { s.Press(PtyKey::F1); }},
      {"h", [](PtySession& s) { s.Type("h"); }},
      {"H", [](PtySession& s) { s.Type("H"); }},
  };
  Shown first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    ASSERT_TRUE(StartToMenu(session));
    c.Press(session);
    ASSERT_TRUE(WaitForHelp(session));
    ASSERT_TRUE(session.Settle());
    ExpectHelpScreen(session);
    Shown shown = Capture(session);
    if (first.Rows.empty()) {
      first = shown;
    } else {
      EXPECT_EQ(shown.Rows, first.Rows);
      EXPECT_EQ(shown.Attrs, first.Attrs);
    }
  }
}

// An entered system leaves its grid and its accepted values (in the status colours) in the work
// area; the help blanks all of it in the normal colour, row 24 included.
TEST(HelpScreen, ReplacesAnEnteredSystem) {
  PtySession session;
  ASSERT_TRUE(StartToMenu(session));
  ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{"1234", "2", "3"}, {"4", "5", "6"}}));
  ASSERT_TRUE(WaitForKeyLine(session));
  ASSERT_TRUE(session.WaitForText(9, "1234.00")) << session.ScreenText();

  session.Press(PtyKey::F1);
  ASSERT_TRUE(WaitForHelp(session));
  ASSERT_TRUE(session.Settle());
  ExpectHelpScreen(session);
  EXPECT_EQ(session.ScreenText().find("1234"), std::string::npos);
}

}  // namespace
}  // namespace merko::testing
