#pragma once
// The 694-byte record of the task file, laid out byte by byte:
//   0      the variable count n (2 to 9 in every record this program writes)
//   1      the title's length L (0 to 32)
//   2..33  the title's characters in code page 437; the bytes after the first L mean nothing
//   34..   the whole matrix, row 0 to 9, within a row column 0 to 10, six bytes an element:
//          element (i, j) at 34 + 66i + 6j, each Real6's bytes in their own order.
// The bytes are written and read one by one, never as the image of a struct, so the layout does
// not depend on the compiler or the host's byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "numeric/matrix.h"

namespace merko {

inline constexpr std::size_t kTaskRecordSize = 694;
inline constexpr std::size_t kTitleCapacity = 32;
inline constexpr std::size_t kCoeffsOffset = 34;

struct TaskRecord {
  std::uint8_t VarCount = 0;
  std::uint8_t TitleLength = 0;
  std::array<std::uint8_t, kTitleCapacity> Title{};
  Matrix Coeffs{};
};

using TaskRecordBytes = std::array<std::uint8_t, kTaskRecordSize>;

[[nodiscard]] TaskRecordBytes Encode(const TaskRecord& record);
[[nodiscard]] TaskRecord Decode(std::span<const std::uint8_t, kTaskRecordSize> bytes);

// A record of the system: the low byte of the count, the title cut to 32 characters (CP437), the
// whole matrix.
[[nodiscard]] TaskRecord MakeTaskRecord(std::int16_t varCount, std::string_view title,
                                        const Matrix& matrix);

// The title's characters as the record holds them; a length byte above 32 (only a foreign file
// has one) gives the whole field.
[[nodiscard]] std::string TitleOf(const TaskRecord& record);

}  // namespace merko
