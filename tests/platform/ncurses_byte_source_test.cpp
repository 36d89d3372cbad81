#include "platform/ncurses_byte_source.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace merko {
namespace {

// A terminal type's keyboard: ncurses on a pipe, in the program's keyboard modes, reading what
// the test writes as that terminal would send it.
class PipeKeyboard {
 public:
  explicit PipeKeyboard(const char* terminal) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    writeEnd_ = fds[1];
    std::setlocale(LC_ALL, "C.UTF-8");
    out_ = std::fopen("/dev/null", "w");
    in_ = fdopen(fds[0], "r");
    screen_ = newterm(terminal, out_, in_);
    if (screen_ == nullptr) return;
    set_term(screen_);
    SetKeyboardModes();
    // Everything a row sends is in the pipe before the first read: no wait is needed to tell
    // a key sequence from separate keys.
    set_escdelay(0);
    nodelay(stdscr, TRUE);
  }
  ~PipeKeyboard() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
    if (writeEnd_ >= 0) close(writeEnd_);
  }
  PipeKeyboard(const PipeKeyboard&) = delete;
  PipeKeyboard& operator=(const PipeKeyboard&) = delete;

  [[nodiscard]] bool Ready() const { return screen_ != nullptr; }

  // Every key read from `bytes`, as the program's key loop reads them.
  std::vector<Key> Keys(const std::string& bytes) {
    if (write(writeEnd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      return {};
    }
    std::vector<Key> keys;
    Key key;
    while (ReadTerminalKey(source_, key) == KeyRead::Key) keys.push_back(key);
    return keys;
  }

 private:
  int writeEnd_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  NcursesByteSource source_;
};

Key Scan(std::uint8_t scan) { return {0, scan}; }

const std::vector<Key> kF1ToF12 = {Scan(59), Scan(60), Scan(61), Scan(62), Scan(63),  Scan(64),
                                   Scan(65), Scan(66), Scan(67), Scan(68), Scan(133), Scan(134)};
// Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del.
const std::vector<Key> kMoves = {Scan(72), Scan(80), Scan(77), Scan(75), Scan(71),
                                 Scan(79), Scan(73), Scan(81), Scan(82), Scan(83)};
// The keypad's 0 to 9, point, comma, plus and minus in application mode, as xterm and its kind
// send them, and what they type.
const std::string kKeypadKeys =
    "\x1BOp\x1BOq\x1BOr\x1BOs\x1BOt\x1BOu\x1BOv\x1BOw\x1BOx\x1BOy\x1BOn\x1BOl\x1BOk\x1BOm";
const std::vector<Key> kKeypadTyped = {{'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}, {'4', 0},
                                       {'5', 0}, {'6', 0}, {'7', 0}, {'8', 0}, {'9', 0},
                                       {'.', 0}, {',', 0}, {'+', 0}, {'-', 0}};
const Key kReturn = {13, 28};
// F5 to F12 are spelled alike by all of them.
const std::string kF5ToF12 = "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~";

struct Spelling {
  const char* Terminal;
  const char* Name;
  std::string Bytes;
  std::vector<Key> Expected;
};

// What each terminal sends in keypad mode, which the program switches on.
const std::vector<Spelling>& Spellings() {
  static const std::vector<Spelling> rows = {
      {"xterm", "F-keys", "\x1BOP\x1BOQ\x1BOR\x1BOS" + kF5ToF12, kF1ToF12},
      {"xterm", "moves", "\x1BOA\x1BOB\x1BOC\x1BOD\x1BOH\x1BOF\x1B[5~\x1B[6~\x1B[2~\x1B[3~",
       kMoves},
      {"xterm", "Backspace and keypad Enter", "\x7F\x1BOM", {{8, 14}, {13, 28}}},
      {"xterm",
       "Alt with a letter and a lone ESC",
       "\x1B"
       "a\x1B",
       {Scan(30), {27, 0}}},
      {"xterm",
       "umlauts and sharp s",
       "äöüÄÖÜß",
       {{0x84, 0}, {0x94, 0}, {0x81, 0}, {0x8E, 0}, {0x99, 0}, {0x9A, 0}, {0xE1, 0}}},
      {"xterm-256color", "F-keys", "\x1BOP\x1BOQ\x1BOR\x1BOS" + kF5ToF12, kF1ToF12},
      // Its description names the keypad (ka1, kpZRO, …): each key types what it shows.
      {"xterm-256color", "keypad", kKeypadKeys, kKeypadTyped},
      {"xterm-256color", "keypad Enter and times", "\x1BOM\x1BOj", {kReturn, {'*', 0}}},
      {"linux", "F-keys", "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E" + kF5ToF12.substr(5), kF1ToF12},
      {"linux", "moves", "\x1B[A\x1B[B\x1B[C\x1B[D\x1B[1~\x1B[4~\x1B[5~\x1B[6~\x1B[2~\x1B[3~",
       kMoves},
      // Its description names no keypad mode: with Num Lock on the keypad sends its characters;
      // in application mode the kernel spells the digits, the point and Enter as DEC does.
      {"linux",
       "keypad with Num Lock",
       "0123456789.,+-\r",
       {{'0', 0},
        {'1', 0},
        {'2', 0},
        {'3', 0},
        {'4', 0},
        {'5', 0},
        {'6', 0},
        {'7', 0},
        {'8', 0},
        {'9', 0},
        {'.', 0},
        {',', 0},
        {'+', 0},
        {'-', 0},
        kReturn}},
      {"linux",
       "keypad in application mode",
       "\x1BOp\x1BOq\x1BOr\x1BOs\x1BOt\x1BOu\x1BOv\x1BOw\x1BOx\x1BOy\x1BOn\x1BOM",
       {{'0', 0},
        {'1', 0},
        {'2', 0},
        {'3', 0},
        {'4', 0},
        {'5', 0},
        {'6', 0},
        {'7', 0},
        {'8', 0},
        {'9', 0},
        {'.', 0},
        kReturn}},
      {"linux", "keypad 5 without Num Lock", "\x1B[G", {{'5', 0}}},
      // vt100 names its keypad 0 to 3 and the point kc1, ka1, kb2, ka3 and kc3, its 9 kf0; its 4
      // to 8 and comma are its F5 to F10, the only ones it has.
      {"vt100",
       "keypad",
       "\x1BOp\x1BOq\x1BOr\x1BOs\x1BOn\x1BOy\x1BOM",
       {{'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}, {'.', 0}, {'9', 0}, kReturn}},
      {"vt100",
       "keypad keys that are its F5 to F10",
       "\x1BOt\x1BOu\x1BOv\x1BOl\x1BOw\x1BOx",
       {Scan(63), Scan(64), Scan(65), Scan(66), Scan(67), Scan(68)}},
      {"rxvt", "F-keys", "\x1B[11~\x1B[12~\x1B[13~\x1B[14~" + kF5ToF12, kF1ToF12},
      {"rxvt", "moves", "\x1B[A\x1B[B\x1B[C\x1B[D\x1B[7~\x1B[8~\x1B[5~\x1B[6~\x1B[2~\x1B[3~",
       kMoves},
      {"rxvt-unicode", "F-keys", "\x1B[11~\x1B[12~\x1B[13~\x1B[14~" + kF5ToF12, kF1ToF12},
      // Its description names the corners and the centre of the keypad, not the rest.
      {"rxvt-unicode-256color", "keypad", kKeypadKeys, kKeypadTyped},
      {"screen", "F-keys", "\x1BOP\x1BOQ\x1BOR\x1BOS" + kF5ToF12, kF1ToF12},
      {"screen", "moves", "\x1BOA\x1BOB\x1BOC\x1BOD\x1B[1~\x1B[4~\x1B[5~\x1B[6~\x1B[2~\x1B[3~",
       kMoves},
      {"tmux-256color", "F-keys", "\x1BOP\x1BOQ\x1BOR\x1BOS" + kF5ToF12, kF1ToF12},
      {"tmux-256color", "moves",
       "\x1BOA\x1BOB\x1BOC\x1BOD\x1B[1~\x1B[4~\x1B[5~\x1B[6~\x1B[2~\x1B[3~", kMoves},
      {"tmux-256color", "keypad", kKeypadKeys + "\x1BOM",
       [] {
         std::vector<Key> keys = kKeypadTyped;
         keys.push_back(kReturn);
         return keys;
       }()},
      {"screen-256color", "keypad", kKeypadKeys, kKeypadTyped},
  };
  return rows;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += "{" + std::to_string(key.Code) + ", " + std::to_string(key.Scan) + "} ";
  }
  return text;
}

TEST(NcursesByteSource, EveryTerminalsSpellingsGiveThePcKeys) {
  for (const Spelling& row : Spellings()) {
    PipeKeyboard keyboard(row.Terminal);
    ASSERT_TRUE(keyboard.Ready()) << "ncurses knows no " << row.Terminal;
    EXPECT_EQ(Describe(keyboard.Keys(row.Bytes)), Describe(row.Expected))
        << "row " << row.Terminal << " \"" << row.Name << "\"";
  }
}

}  // namespace
}  // namespace merko
