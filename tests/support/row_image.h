#pragma once
// What a row of the screen should read, for checks of whole rows: runs of blanks or of one glyph,
// and the image of the work area's columns 2 to 79 with texts placed at screen columns.

#include <cstddef>
#include <string>
#include <string_view>

namespace merko::testing {

inline constexpr int kWorkWidth = 78;  // screen columns 2 to 79

inline std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

inline std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Screen columns 2 to 79 of one row, built by placing texts at screen columns over `fill`. The
// texts before a placed one are ASCII, so that byte positions are columns.
class RowImage {
 public:
  explicit RowImage(char fill = ' ') : text_(kWorkWidth, fill) {}
  RowImage& At(int screenColumn, std::string_view text) {
    text_.replace(static_cast<std::size_t>(screenColumn - 2), text.size(), text);
    return *this;
  }
  [[nodiscard]] const std::string& Text() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT: reads as a row in checks

 private:
  std::string text_;
};

}  // namespace merko::testing
