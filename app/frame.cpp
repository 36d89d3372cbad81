#include "app/frame.h"

#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/layout.h"

namespace merko {
namespace {

const std::string kProgramName = "MERKO " MERKO_VERSION;
const std::string kTitle = "Lineare Algebra - MERKOscher Algorithmus";
constexpr int kTitleWidth = 50;
// The sides stand in the screen's first and last columns, beside the command window's rows; the
// lines between them are as wide as that window.
constexpr int kInside = Width(kCommandWindow);

}  // namespace

void DrawFrame(Console& console) {
  TextChannel& screen = console.Screen();
  WriteChar(screen, cp437::kDoubleTopLeft, 0);
  for (int i = 0; i < kInside; ++i) WriteChar(screen, cp437::kDoubleHorizontal, 0);
  WriteChar(screen, cp437::kDoubleTopRight, 0);
  WriteChar(screen, cp437::kDoubleVertical, 0);
  StatusColours(console);
  WriteText(screen, kProgramName, 0);
  WriteText(screen, kTitle, kTitleWidth);
  // The title bar runs on in the status colours up to the right border.
  WriteText(screen, std::string(kInside - kProgramName.size() - kTitleWidth, ' '), 0);
  NormalColours(console);
  WriteChar(screen, cp437::kDoubleVertical, 0);
  WriteChar(screen, cp437::kDoubleLeftTee, 0);
  for (int i = 0; i < kInside; ++i) WriteChar(screen, cp437::kDoubleHorizontal, 0);
  WriteChar(screen, cp437::kDoubleRightTee, 0);
  for (int row = kCommandWindow.Top; row <= kCommandWindow.Bottom; ++row) {
    console.MoveCursor(kWholeScreen.Left, row);
    WriteChar(screen, cp437::kDoubleVertical, 0);
    console.MoveCursor(kWholeScreen.Right, row);
    WriteChar(screen, cp437::kDoubleVertical, 0);
  }
}

}  // namespace merko
