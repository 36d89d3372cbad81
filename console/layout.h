#pragma once
// The fixed places of the 80 x 25 screen: the windows the program works in, where the elements
// of a system and their headings stand in the dialog window, and where the report pause asks.

namespace merko {

// A window in absolute screen coordinates, 1-based, its edges included.
struct Window {
  int Left;
  int Top;
  int Right;
  int Bottom;
};

// The number of columns from Left to Right.
constexpr int Width(const Window& window) { return window.Right - window.Left + 1; }

inline constexpr Window kWholeScreen{1, 1, 80, 25};
// The menu's key line: all of row 25.
inline constexpr Window kKeyLineWindow{1, 25, 80, 25};
// The dialogs' status line: row 25 without column 80, so that a full line never scrolls.
inline constexpr Window kStatusLineWindow{1, 25, 79, 25};
// Inside the frame down to its last row: where every command starts.
inline constexpr Window kCommandWindow{2, 4, 79, 24};
// The window every dialog returns to: the command window without its last row.
inline constexpr Window kDialogWindow{2, 4, 79, 23};

// Element (i, j) of a system stands at window column 7j + 2 and window row i + 5 of the dialog
// window, in a field of kGridFieldWidth characters.
constexpr int GridColumn(int j) { return 7 * j + 2; }
constexpr int GridRow(int i) { return i + 5; }
inline constexpr int kGridFieldWidth = 6;
inline constexpr int kGridDecimals = 2;
// The grid's heading line, which the entry's heading replaces when a new system is typed.
inline constexpr int kGridHeadingColumn = 7;
inline constexpr int kGridHeadingRow = 2;
// Above the fields, each column's label ("x1" to "x9", "b"), three columns into its field.
inline constexpr int kGridLabelRow = 4;
constexpr int GridLabelColumn(int j) { return GridColumn(j) + 3; }
// Left of the fields, each equation's number.
inline constexpr int kGridNumberColumn = 7;

// The report pause's prompt stands from this window column of the cursor's row.
inline constexpr int kPausePromptColumn = 50;

}  // namespace merko
