#include "console/help_screen.h"

#include <array>
#include <string>

#include "console/cp437.h"

namespace merko {

namespace {

// Every line starts with a blank so that the text keeps one column away from the frame; the
// longest has 67 characters, so none reaches the window's right edge and none wraps.
const std::array<std::string, 20>& HelpLines() {
  static const std::array<std::string, 20> kLines = {
      " MERKO - Algorithmus"_cp437,
      " zur Lösung linearer Gleichungssysteme bis Dimension 9."_cp437,
      " MERKO " MERKO_VERSION " - Elimination mit Zeilentausch und Rückwärtseinsetzen"_cp437,
      ""_cp437,
      " F1- Dieser Hilfebildschirm"_cp437,
      " F2- Speichern des aktuellen LGS (Bezeichnung bis 32 Stellen)"_cp437,
      " F3- Laden einer gespeicherten Aufgabe"_cp437,
      " F4- Löschen einer fehlerhaften oder unnützen Aufgabe"_cp437,
      " F5- Neueingabe eines LGS mit abgesicherter Zahleneingabe"_cp437,
      " F6- Nachträgliche Korrekturmöglichkeit der Matrix"_cp437,
      " F7- Anzeige der aktuellen Matrix"_cp437,
      " F8- Lösung des LGS, Ausgabe auf Bildschirm oder Drucker"_cp437,
      " F9- Umschalter: Drucker AN/ Drucker AUS"_cp437,
      " ESC- Programmende"_cp437,
      ""_cp437,
      " Jeden Menüpunkt erreicht man über Funktionstasten oder Buchstaben."_cp437,
      " Die Eingabe erfolgt bei Zeichen ohne, bei Zahlen mit <RET>."_cp437,
      " Die Rechengenauigkeit beträgt 12 Stellen."_cp437,
      " Es kann zwischen Einzelschrittverfahren und direkter Lösungsbe-"_cp437,
      " rechnung gewählt werden."_cp437,
  };
  return kLines;
}

}  // namespace

// Pre: the work window (columns 2 to 79, rows 4 to 24) is active with the cursor at its top-left.
// The twenty lines fill window rows 1 to 20 and leave the cursor at the start of row 21; the
// writes are unwatched, like all of the screen's own output.
void ShowHelp(Console& console) {
  console.ClearWindow();
  for (const std::string& line : HelpLines()) {
    if (!line.empty()) WriteText(console.Screen(), line, 0);
    WriteNewLine(console.Screen());
  }
}

}  // namespace merko
