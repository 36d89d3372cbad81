#pragma once
// What the fuzz targets share: a failed property aborts, so that libFuzzer keeps the input as a
// crash and the corpus replay fails; and a reader that turns fuzz bytes into operations.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// The entry points libFuzzer (or the corpus replay) calls; every target defines the first, and
// may define the second.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace merko::fuzz {

// Printable form of a text for failure reports: bytes outside ASCII 32..126 as \xNN.
inline std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "\"";
}

// The text under test, quoted in every failure report; set it before the checks on it.
inline std::string_view subject;

// Reports the broken property with the subject and a detail, and aborts.
[[noreturn]] inline void Fail(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n", property);
  if (!subject.empty()) std::fprintf(stderr, "  input %s\n", Quoted(subject).c_str());
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void Check(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) Fail(property, detail);
}

// The input read front to back; past its end every read gives 0, so that any input decodes.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  [[nodiscard]] bool Empty() const { return at_ >= size_; }
  [[nodiscard]] std::size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A value from `low` to `high` inclusive out of one byte.
  int InRange(int low, int high) { return low + Byte() % (high - low + 1); }

  // Up to `count` bytes as they stand.
  std::string Bytes(std::size_t count) {
    std::size_t n = count < Left() ? count : Left();
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace merko::fuzz
