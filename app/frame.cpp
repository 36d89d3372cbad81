/*
 * Draws the frame from the top-left down, counting on the cursor to wrap after 80 characters,
 * since the first three rows are written without a move. The side borders below are then placed
 * cell by cell, which leaves the inside untouched.
 */
#include "app/frame.h"

#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"

namespace merko {
namespace {

const std::string kProgramName = "MERKO " MERKO_VERSION;
const std::string kTitle = "Lineare Algebra - MERKOscher Algorithmus";

}  // namespace

void DrawFrame(Console& console) {
  TextChannel& screen = console.Screen();
  WriteChar(screen, cp437::kDoubleTopLeft, 0);
  for (int i = 0; i < 78; ++i) WriteChar(screen, cp437::kDoubleHorizontal, 0);
  WriteChar(screen, cp437::kDoubleTopRight, 0);
  WriteChar(screen, cp437::kDoubleVertical, 0);
  StatusColours(console);
  WriteText(screen, kProgramName, 0);
  // The title counts as 50 of the 78 inner columns, which leaves the name at most 28; with a name
  // of 10 the filler below is 18.
  WriteText(screen, kTitle, 50);
  // The title bar runs on in the status colours up to the right border.
  WriteText(screen, std::string(78 - kProgramName.size() - 50, ' '), 0);
  NormalColours(console);
  WriteChar(screen, cp437::kDoubleVertical, 0);
  WriteChar(screen, cp437::kDoubleLeftTee, 0);
  for (int i = 0; i < 78; ++i) WriteChar(screen, cp437::kDoubleHorizontal, 0);
  WriteChar(screen, cp437::kDoubleRightTee, 0);
  for (int row = 4; row <= 24; ++row) {
    console.MoveCursor(1, row);
    WriteChar(screen, cp437::kDoubleVertical, 0);
    console.MoveCursor(80, row);
    WriteChar(screen, cp437::kDoubleVertical, 0);
  }
}

}  // namespace merko
