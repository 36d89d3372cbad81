/*
 * Feeds the key decoder scripted bytes and named key units on a virtual clock and compares all it
 * reports with a table. A row's bursts become a ScriptedBytes source, ReadAll drains it through
 * ReadTerminalKey, and the resulting outcomes are matched against the expected list. Time passes
 * only as numbers in the script, so time-out cases run without delay and give the same result on
 * each run. Keys the decoder passes over leave no outcome; a row shows them by the key that
 * follows.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_source.h"
#include "support/table.h"

namespace merko {
namespace {

// Bytes as they reach the program, and the silence after them.
struct Burst {
  // Wider than a byte, because named key units share the list with the plain bytes 0 to 255.
  std::vector<int> Units;
  // In milliseconds; the silence is charged to the first unit of the next burst.
  int PauseAfter = 0;
};

Burst Bytes(std::string_view bytes, int pauseAfter = 0) {
  Burst burst;
  // Going through unsigned char keeps bytes from 0x80 up positive where char is signed; \xC3 must
  // arrive as 195, not -61.
  for (char c : bytes) burst.Units.push_back(static_cast<unsigned char>(c));
  burst.PauseAfter = pauseAfter;
  return burst;
}

Burst Named(KeyUnit unit, int pauseAfter = 0) { return {{UnitValue(unit)}, pauseAfter}; }

// The keyboard of a test: the bursts in turn on a virtual clock. A wait for the next unit takes
// the silence before it; the script's end is the end of input.
class ScriptedBytes final : public ByteSource {
 public:
  // Moves each pause from the end of its burst to the unit that follows. With \xC3, a pause of 500
  // and \xA4, the first unit gets 0 and the second 500. Pauses around an empty burst add up, and
  // one after the last unit has no effect.
  explicit ScriptedBytes(const std::vector<Burst>& bursts) {
    int silence = 0;
    for (const Burst& burst : bursts) {
      for (int unit : burst.Units) {
        units_.push_back({unit, silence});
        silence = 0;
      }
      silence += burst.PauseAfter;
    }
  }

  // Ignores the silence, as a blocking read would simply sit through it.
  int Get() override {
    if (units_.empty()) return UnitValue(KeyUnit::Nothing);
    const Timed next = units_.front();
    units_.pop_front();
    return next.Unit;
  }
  int GetWithin(int milliseconds) override {
    // A unit whose silence equals the limit still arrives in time. The table relies on this: a
    // pause of kEscapeDelay makes Alt with a letter, one millisecond more makes a lone ESC.
    if (units_.empty() || units_.front().SilenceBefore > milliseconds) {
      // The time already waited is used up, so a later wait faces only the remainder: a silence of
      // 500 after a wait of 200 leaves 300.
      if (!units_.empty()) units_.front().SilenceBefore -= milliseconds;
      return UnitValue(KeyUnit::Nothing);
    }
    return Get();
  }
  // Goes back to the front with no silence, so the next read of either kind gets it at once.
  void Unget(int unit) override { units_.push_front({unit, 0}); }

 private:
  struct Timed {
    int Unit;
    int SilenceBefore;
  };
  std::deque<Timed> units_;
};

// One thing the decoder reported: a key, or an event.
struct Outcome {
  KeyRead Read = KeyRead::Key;
  Key KeyValue;
  // Events compare by kind alone; the key fields count only when a key was read.
  bool operator==(const Outcome& other) const {
    return Read == other.Read && (Read != KeyRead::Key || (KeyValue.Code == other.KeyValue.Code &&
                                                           KeyValue.Scan == other.KeyValue.Scan));
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  switch (outcome.Read) {
    case KeyRead::Key:
      // The conversion to int matters: a std::uint8_t would be streamed as a character, not as a
      // number.
      return out << "{" << int{outcome.KeyValue.Code} << ", " << int{outcome.KeyValue.Scan} << "}";
    case KeyRead::Resize: return out << "resize";
    case KeyRead::Resume: return out << "resume";
    case KeyRead::Nothing: return out << "nothing";
  }
  return out;
}

Outcome K(std::uint8_t code, std::uint8_t scan = 0) { return {KeyRead::Key, {code, scan}}; }
// Code 0 marks a key that is known only by its scan code, such as F1 with 59.
Outcome Scan(std::uint8_t scan) { return K(0, scan); }
const Outcome kResized{KeyRead::Resize, {}};
const Outcome kResumed{KeyRead::Resume, {}};

// Every key the decoder gives until the source has nothing more.
std::vector<Outcome> ReadAll(const std::vector<Burst>& input) {
  ScriptedBytes source(input);
  std::vector<Outcome> outcomes;
  // The bound ends the loop even if the decoder never reports Nothing. Since Nothing stops the
  // reading, the decoder has to go on to the next key itself after passing one over; otherwise the
  // rest of the row would be lost.
  for (int guard = 0; guard < 100; ++guard) {
    Outcome outcome;
    outcome.Read = ReadTerminalKey(source, outcome.KeyValue);
    if (outcome.Read == KeyRead::Nothing) break;
    outcomes.push_back(outcome);
  }
  return outcomes;
}

std::string Describe(const std::vector<Burst>& input) {
  std::string text;
  // Room for a named unit of up to five digits with its brackets and the terminating null;
  // snprintf cuts anything longer.
  char hex[8];
  for (const Burst& burst : input) {
    for (int unit : burst.Units) {
      std::snprintf(hex, sizeof hex, unit > 0xFF ? "<%d>" : "%02X ", unit);
      text += hex;
    }
    if (burst.PauseAfter != 0) text += "(" + std::to_string(burst.PauseAfter) + " ms) ";
  }
  return text;
}

// What the keyboard sends in one row, named for the failure message.
struct Typed {
  const char* Name;
  std::vector<Burst> Bursts;
};

// GoogleTest finds this by argument-dependent lookup when it prints a value, so it has to stay in
// the namespace of Typed.
void PrintTo(const Typed& typed, std::ostream* out) {
  *out << "row \"" << typed.Name << "\": " << Describe(typed.Bursts);
}

using KeyCase = testing::TestCase<Typed, std::vector<Outcome>>;

// Literals are split after some hex escapes because an escape takes in every hex digit behind it:
// "\x1B1" would be one escape, not ESC and 1. The null byte needs an explicit length, as a
// string_view built from a plain literal stops at it. The umlaut rows need this source to be
// compiled as UTF-8.
const std::vector<KeyCase>& Cases() {
  // A pause matters after ESC but not inside a character. ESC O p in one burst is the keypad's 0,
  // while a long pause before the p gives Alt-O and p; \xC3 and \xA4 still join to 0x84 after 500
  // ms. An event inside a character does break it: the \xC3 is dropped, the resume is reported,
  // and the \xA4 left alone is passed over.
  static const std::vector<KeyCase> cases = {
      // Keys the terminal's sequences name, as the platform recognised them.
      {{"F1 to F10", {Named(KeyUnit::F1), Named(KeyUnit::F5), Named(KeyUnit::F10)}},
       {Scan(59), Scan(63), Scan(68)}},
      {{"F11 and F12", {Named(KeyUnit::F11), Named(KeyUnit::F12)}}, {Scan(133), Scan(134)}},
      {{"arrows",
        {Named(KeyUnit::Up), Named(KeyUnit::Down), Named(KeyUnit::Left), Named(KeyUnit::Right)}},
       {Scan(72), Scan(80), Scan(75), Scan(77)}},
      {{"Home End PgUp PgDn",
        {Named(KeyUnit::Home), Named(KeyUnit::End), Named(KeyUnit::PageUp),
         Named(KeyUnit::PageDown)}},
       {Scan(71), Scan(79), Scan(73), Scan(81)}},
      {{"Ins and Del", {Named(KeyUnit::Insert), Named(KeyUnit::Delete)}}, {Scan(82), Scan(83)}},
      {{"named Backspace and Enter", {Named(KeyUnit::Backspace), Named(KeyUnit::Enter)}},
       {K(8, 14), K(13, 28)}},
      {{"unknown named key is passed over", {Named(KeyUnit::OtherKey), Bytes("a")}}, {K('a')}},
      // Control bytes.
      {{"Return as CR and as LF", {Bytes("\r\n")}}, {K(13, 28), K(13, 28)}},
      {{"DEL is Backspace, Ctrl-H stays", {Bytes("\x7F\x08")}}, {K(8, 14), K(8)}},
      {{"Ctrl-@ has only its scan code", {Bytes(std::string_view("\0", 1))}}, {Scan(3)}},
      {{"Ctrl-A and Tab", {Bytes("\x01\t")}}, {K(1), K(9)}},
      // ESC alone and ESC with a key.
      {{"lone ESC at the end of input", {Bytes("\x1B")}}, {K(27)}},
      {{"lone ESC after its time-out", {Bytes("\x1B", kEscapeDelay + 1), Bytes("a")}},
       {K(27), K('a')}},
      {{"ESC and a letter within the time-out", {Bytes("\x1B", kEscapeDelay), Bytes("a")}},
       {Scan(30)}},
      {{"Alt with letters",
        {Bytes("\x1B"
               "x"),
         Bytes("\x1B"
               "M"),
         Bytes("\x1B"
               "q")}},
       {Scan(45), Scan(50), Scan(16)}},
      {{"Alt with digits",
        {Bytes("\x1B"
               "1"),
         Bytes("\x1B"
               "9"),
         Bytes("\x1B"
               "0")}},
       {Scan(120), Scan(128), Scan(129)}},
      {{"Alt with another character is passed over", {Bytes("\x1B-b")}}, {K('b')}},
      {{"ESC before a named key", {Bytes("\x1B"), Named(KeyUnit::F1)}}, {K(27), Scan(59)}},
      // Key sequences that the terminal type does not name are passed over whole: none of
      // their bytes is typed, and a final letter runs no command.
      {{"unknown CSI sequence", {Bytes("\x1B[1~a")}}, {K('a')}},
      {{"unknown CSI sequence with parameters", {Bytes("\x1B[1;2Db")}}, {K('b')}},
      {{"unknown SS3 sequence", {Bytes("\x1BOEc")}}, {K('c')}},
      {{"SS3 F1 to F4 the terminal type does not name", {Bytes("\x1BOP\x1BOQ\x1BOR\x1BOSa")}},
       {K('a')}},
      // The numeric keypad in application mode, where the terminal type does not name its
      // keys: it types what its keys show.
      {{"keypad digits", {Bytes("\x1BOp\x1BOq\x1BOr\x1BOs\x1BOt\x1BOu\x1BOv\x1BOw\x1BOx\x1BOy")}},
       {K('0'), K('1'), K('2'), K('3'), K('4'), K('5'), K('6'), K('7'), K('8'), K('9')}},
      {{"keypad point and comma", {Bytes("\x1BOn\x1BOl")}}, {K('.'), K(',')}},
      {{"keypad signs", {Bytes("\x1BOk\x1BOm\x1BOj\x1BOo\x1BOX")}},
       {K('+'), K('-'), K('*'), K('/'), K('=')}},
      {{"keypad Enter is Return", {Bytes("\x1BOM")}}, {K(13, 28)}},
      {{"a number typed on the keypad",
        {Bytes("\x1BOm\x1BOq", 300), Bytes("\x1BOl", 300), Bytes("\x1BOu\x1BOM")}},
       {K('-'), K('1'), K(','), K('5'), K(13, 28)}},
      {{"keypad key cut by a pause", {Bytes("\x1BO", kEscapeDelay + 1), Bytes("p")}},
       {Scan(24), K('p')}},
      {{"Linux console F1 on another terminal type", {Bytes("\x1B[[Ad")}}, {K('d')}},
      {{"ESC [ alone is passed over", {Bytes("\x1B[", kEscapeDelay + 1), Bytes("e")}}, {K('e')}},
      {{"Alt with O alone", {Bytes("\x1BO", kEscapeDelay + 1), Bytes("f")}}, {Scan(24), K('f')}},
      {{"CSI cut by Return", {Bytes("\x1B[1\r")}}, {K(13, 28)}},
      {{"ESC before a resize", {Bytes("\x1B"), Named(KeyUnit::Resize)}}, {K(27), kResized}},
      // UTF-8 text.
      {{"umlauts", {Bytes("ä ö ü")}}, {K(0x84), K(' '), K(0x94), K(' '), K(0x81)}},
      {{"capital umlauts", {Bytes("ÄÖÜ")}}, {K(0x8E), K(0x99), K(0x9A)}},
      {{"sharp s", {Bytes("ß")}}, {K(0xE1)}},
      {{"a character slow to arrive", {Bytes("\xC3", 500), Bytes("\xA4")}}, {K(0x84)}},
      {{"character without a CP437 code", {Bytes("€a")}}, {K('a')}},
      {{"character beyond the BMP",
        {Bytes("\xF0\x9F\x98\x80"
               "a")}},
       {K('a')}},
      {{"cut sequence gives back the byte that cut it",
        {Bytes("\xC3"
               "a\xE2\x82"
               "b")}},
       {K('a'), K('b')}},
      {{"cut sequence at the end of input", {Bytes("x\xC3")}}, {K('x')}},
      {{"sequence cut by a named key", {Bytes("\xC3"), Named(KeyUnit::F2)}}, {Scan(60)}},
      {{"Latin-1 byte is passed over",
        {Bytes("\xE4"
               "a\xFC\xDF")}},
       {K('a')}},
      {{"lone continuation byte is passed over",
        {Bytes("\xA4"
               "a")}},
       {K('a')}},
      {{"overlong forms are no characters",
        {Bytes("\xC0\x81\xE0\x81\x81"
               "a")}},
       {K('a')}},
      // Events.
      {{"resize", {Bytes("a"), Named(KeyUnit::Resize), Bytes("b")}}, {K('a'), kResized, K('b')}},
      {{"resume", {Named(KeyUnit::Resume), Bytes("b")}}, {kResumed, K('b')}},
      {{"resume within a character",
        {Bytes("\xC3"), Named(KeyUnit::Resume),
         Bytes("\xA4"
               "c")}},
       {kResumed, K('c')}},
  };
  return cases;
}

TEST(KeyDecoder, TableOfCases) {
  // Each row gets a source of its own, so units left over from one row cannot reach the next.
  for (const KeyCase& row : Cases()) testing::ExpectResultMatches(ReadAll(row.Input.Bursts), row);
}

}  // namespace
}  // namespace merko
