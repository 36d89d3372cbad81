#include "console/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_terminal.h"

namespace merko {
namespace {

using testing::RowAttributes;
using testing::RowText;
using testing::ScriptedTerminal;

// The help text as the user reads it, screen row 4 onward; line 3 (the credit line) is checked
// on its own, since only its shape is fixed.
const std::vector<std::string> kHelp = {
    " MERKO - Algorithmus",
    " zur Lösung linearer Gleichungssysteme bis Dimension 9.",
    "",
    "",
    " F1- Dieser Hilfebildschirm",
    " F2- Speichern des aktuellen LGS (Bezeichnung bis 32 Stellen)",
    " F3- Laden einer gespeicherten Aufgabe",
    " F4- Löschen einer fehlerhaften oder unnützen Aufgabe",
    " F5- Neueingabe eines LGS mit abgesicherter Zahleneingabe",
    " F6- Nachträgliche Korrekturmöglichkeit der Matrix",
    " F7- Anzeige der aktuellen Matrix",
    " F8- Lösung des LGS, Ausgabe auf Bildschirm oder Drucker",
    " F9- Umschalter: Drucker AN/ Drucker AUS",
    " ESC- Programmende",
    "",
    " Jeden Menüpunkt erreicht man über Funktionstasten oder Buchstaben.",
    " Die Eingabe erfolgt bei Zeichen ohne, bei Zahlen mit <RET>.",
    " Die Rechengenauigkeit beträgt 12 Stellen.",
    " Es kann zwischen Einzelschrittverfahren und direkter Lösungsbe-",
    " rechnung gewählt werden.",
};
constexpr int kCreditRow = 6;

// Glyphs, not bytes: the rows come back as UTF-8.
std::size_t Glyphs(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string PadTo78(const std::string& utf8) { return utf8 + std::string(78 - Glyphs(utf8), ' '); }

class HelpScreenTest : public ::testing::Test {
 protected:
  ScriptedTerminal term;
  Console console{term};

  // A screen full of '#' in another colour, then the work window as the menu leaves it.
  void ShowOverOldScreen() {
    console.SetAttribute(0x1E);
    for (int i = 0; i < 80 * 25 - 1; ++i) console.Put("#");
    console.SetAttribute(Console::kStartupAttribute);
    console.SetWindow(2, 4, 79, 24);
    ShowHelp(console);
  }
};

TEST_F(HelpScreenTest, TwentyLinesFillRowsFourToTwentyThreeFromColumnTwo) {
  ShowOverOldScreen();
  const ScreenModel& m = console.Model();
  for (int i = 0; i < 20; ++i) {
    int row = 4 + i;
    if (row == kCreditRow) continue;
    EXPECT_EQ(RowText(m, row, 2, 79), PadTo78(kHelp[i])) << "screen row " << row;
  }
}

TEST_F(HelpScreenTest, CreditLineNamesTheProgramAndEndsBeforeTheRightEdge) {
  ShowOverOldScreen();
  std::string credit = RowText(console.Model(), kCreditRow, 2, 79);
  EXPECT_EQ(credit.rfind(" MERKO", 0), 0u) << credit;
  // At most 77 characters: the window's last column stays blank, and nothing wrapped into the
  // empty line below.
  EXPECT_EQ(RowText(console.Model(), kCreditRow, 79, 79), " ");
  EXPECT_EQ(RowText(console.Model(), kCreditRow + 1, 2, 79), std::string(78, ' '));
}

TEST_F(HelpScreenTest, ReplacesTheWholeWorkAreaAndNothingElse) {
  ShowOverOldScreen();
  const ScreenModel& m = console.Model();
  EXPECT_EQ(RowText(m, 24, 2, 79), std::string(78, ' ')) << "row 24 keeps old text";
  for (int row = 4; row <= 24; ++row) {
    EXPECT_EQ(RowAttributes(m, row, 2, 79), std::vector<std::uint8_t>(78, 7)) << "row " << row;
    EXPECT_EQ(RowText(m, row, 1, 1) + RowText(m, row, 80, 80), "##") << "frame row " << row;
  }
  for (int row : {1, 2, 3, 25}) {
    EXPECT_EQ(RowText(m, row, 1, 79), std::string(79, '#')) << "row " << row;
  }
}

TEST_F(HelpScreenTest, CursorEndsAtTheStartOfWindowRowTwentyOneWithoutScrolling) {
  ShowOverOldScreen();
  EXPECT_EQ(console.CursorRow(), 21);
  EXPECT_EQ(console.Model().CursorColumn(), 1);
  EXPECT_EQ(RowText(console.Model(), 4, 2, 79), PadTo78(kHelp[0]));
}

}  // namespace
}  // namespace merko
