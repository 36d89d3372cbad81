#pragma once
// What a terminal shows, rebuilt from a program's output with libvterm, and the leanest byte
// stream that would have brought one picture to the next: the yardstick for the bytes a program
// sends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace merko::bench {

struct MirrorCell {
  std::uint32_t Glyph = ' ';
  int Foreground = -1;  // palette index, -1 the default colour, -2 a direct colour
  int Background = -1;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
  friend bool operator==(const MirrorCell&, const MirrorCell&) = default;
};

struct Picture {
  std::vector<MirrorCell> Cells;  // row by row, 0-based
  int CursorRow = 0;              // 0-based
  int CursorColumn = 0;
  int Columns = 80;
  int Rows = 25;
  [[nodiscard]] const MirrorCell& At(int row, int column) const {
    return Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                 static_cast<std::size_t>(column)];
  }
};

// The state a lean encoder keeps between pictures: where the terminal's cursor stands and which
// colours it writes in.
struct LeanPen {
  int Row = -1;  // -1: unknown, the next cell needs a cursor address
  int Column = -1;
  MirrorCell Attributes;  // Glyph unused
};

struct PictureChange {
  int Cells = 0;               // cells whose glyph or colours differ
  std::size_t GlyphBytes = 0;  // their glyphs in UTF-8, nothing else
  std::size_t LeanBytes = 0;   // glyphs, cursor addresses and colour changes, see LeanChangeBytes
};

// The bytes an encoder that knows both pictures needs to turn `before` into `after`: for every
// changed cell its UTF-8 glyph; a cursor address ("ESC [ row ; col H") where the cell is not where
// the cursor already stands, unless rewriting the unchanged cells in between is shorter; one SGR
// with only the attributes that differ from the pen; and a final cursor address when the cursor
// ends elsewhere. The pen carries from one picture to the next.
[[nodiscard]] PictureChange LeanChange(const Picture& before, const Picture& after, LeanPen& pen);

class TerminalMirror {
 public:
  TerminalMirror();
  ~TerminalMirror();
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  void Feed(std::string_view bytes);
  [[nodiscard]] Picture Snapshot() const;
  // A row's text in UTF-8 (0-based row), trailing blanks kept.
  [[nodiscard]] std::string RowText(int row) const;
  [[nodiscard]] bool RowContains(int row, std::string_view text) const {
    return RowText(row).find(text) != std::string::npos;
  }
  // What the terminal answers to queries (device attributes, cursor reports), to be written back.
  [[nodiscard]] std::string TakeReplies();

 private:
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string replies_;
};

// Finds a given printable byte in a program's output, passing over escape sequences, fed chunk
// by chunk as reads return; cheap enough to run between a read and its time stamp's use.
class EchoScanner {
 public:
  // True when `wanted` appears as a printed character in this chunk.
  bool Feed(std::string_view chunk, char wanted);

 private:
  enum class State { Ground, Escape, Csi, String, StringEscape };
  State state_ = State::Ground;
};

}  // namespace merko::bench
