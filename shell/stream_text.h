#pragma once
// Text handed to the standard streams, and the test that it arrived: every text command writes
// its results and its messages so.

#include <cstdio>
#include <string_view>

namespace merko {

// Writes `text` to `stream` as it stands; a write that fails shows in the stream's error flag.
inline void Say(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// True when all that was written to `stream` has been handed on: flushed, and no write failed.
[[nodiscard]] inline bool Arrived(std::FILE* stream) {
  return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

}  // namespace merko
