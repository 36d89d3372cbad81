/*
 * Turns a task record into its 694 file bytes and back, and builds a record from a title and a
 * matrix. Encode and Decode walk the same offsets in the same order, so a change to one needs the
 * same change to the other.
 */
#include "store/task_record.h"

#include <algorithm>

namespace merko {

TaskRecordBytes Encode(const TaskRecord& record) {
  TaskRecordBytes bytes{};
  bytes[0] = record.VarCount;
  bytes[1] = record.TitleLength;
  std::copy(record.Title.begin(), record.Title.end(), bytes.begin() + 2);
  // Ten rows of eleven elements at six bytes make 660, so the last write lands on byte 693, the
  // end of the array.
  std::size_t at = kCoeffsOffset;
  for (const auto& row : record.Coeffs) {
    for (const Real6& element : row) {
      for (std::uint8_t b : element.Bytes) bytes[at++] = b;
    }
  }
  return bytes;
}

TaskRecord Decode(std::span<const std::uint8_t, kTaskRecordSize> bytes) {
  TaskRecord record;
  record.VarCount = bytes[0];
  record.TitleLength = bytes[1];
  std::copy(bytes.begin() + 2, bytes.begin() + 2 + kTitleCapacity, record.Title.begin());
  std::size_t at = kCoeffsOffset;
  for (auto& row : record.Coeffs) {
    for (Real6& element : row) {
      for (std::uint8_t& b : element.Bytes) b = bytes[at++];
    }
  }
  return record;
}

TaskRecord MakeTaskRecord(std::int16_t varCount, std::string_view title, const Matrix& matrix) {
  TaskRecord record;
  record.VarCount = static_cast<std::uint8_t>(varCount & 0xFF);
  std::size_t length = std::min(title.size(), kTitleCapacity);
  record.TitleLength = static_cast<std::uint8_t>(length);
  // Title bytes past the length stay 0 from the record's initialiser.
  std::copy_n(title.begin(), length, record.Title.begin());
  record.Coeffs = matrix;
  return record;
}

std::string TitleOf(const TaskRecord& record) {
  // Without the cap, a length byte of 200 would read past the 32-byte field.
  std::size_t length = std::min<std::size_t>(record.TitleLength, kTitleCapacity);
  return {record.Title.begin(), record.Title.begin() + static_cast<std::ptrdiff_t>(length)};
}

}  // namespace merko
