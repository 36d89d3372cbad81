/*
 * Builds JSON text by appending: JsonLine collects its members in one string through Value, which
 * escapes the key but takes the value as finished JSON. A key added twice is written twice.
 */
#include "shell/json_line.h"

namespace merko {

std::string JsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  for (char c : utf8) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass for a control code
    // and index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        // DEL is valid JSON as it stands, but a terminal that shows the line would take it.
        if (byte < 0x20 || byte == 0x7F) {
          text += "\\u00";
          text += kHex[byte >> 4];
          text += kHex[byte & 0x0F];
        } else {
          text += c;
        }
    }
  }
  return text += '"';
}

std::string JsonArray(std::span<const std::string> values) {
  std::string text = "[";
  for (const std::string& value : values) {
    // The opening bracket alone has size 1, so anything longer already holds a value.
    if (text.size() > 1) text += ", ";
    text += value;
  }
  return text += ']';
}

JsonLine& JsonLine::Value(std::string_view key, std::string_view json) {
  members_ += members_.empty() ? "{" : ", ";
  members_ += JsonString(key);
  members_ += ": ";
  members_ += json;
  return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view utf8) {
  return Value(key, JsonString(utf8));
}

JsonLine& JsonLine::Integer(std::string_view key, long long value) {
  return Value(key, std::to_string(value));
}

JsonLine& JsonLine::Boolean(std::string_view key, bool value) {
  return Value(key, value ? "true" : "false");
}

// The closing brace goes on a copy, so members can still be added afterwards; without members the
// result is {}.
std::string JsonLine::Object() const { return (members_.empty() ? "{" : members_) + "}"; }

std::string JsonLine::Line() const { return Object() + "\n"; }

}  // namespace merko
