#pragma once
// JSON Lines for scripts: one object per line, its keys in the order they are added, every string
// UTF-8 with each control character escaped. Numbers arrive already written (the six-byte values
// as their shortest decimals), so that no double-based conversion rewrites them.

#include <span>
#include <string>
#include <string_view>

namespace merko {

// A JSON string literal of a UTF-8 text: quotes, backslashes and every character below U+0020
// (and DEL) escaped, everything else passed through.
[[nodiscard]] std::string JsonString(std::string_view utf8);

// A JSON array of values already written as JSON.
[[nodiscard]] std::string JsonArray(std::span<const std::string> values);

class JsonLine {
 public:
  JsonLine& Text(std::string_view key, std::string_view utf8);
  JsonLine& Integer(std::string_view key, long long value);
  JsonLine& Boolean(std::string_view key, bool value);
  // `json` is a value already written as JSON: a number, an array, an object.
  JsonLine& Value(std::string_view key, std::string_view json);
  // The object, to stand as a value in another one.
  [[nodiscard]] std::string Object() const;
  // The object with its line end.
  [[nodiscard]] std::string Line() const;

 private:
  std::string members_;
};

}  // namespace merko
