#pragma once
// The task store's text form: systems written and read as UTF-8 text, for a shell, an editor or
// version control. One system is a title line and one line per equation, and a blank line ends
// it, as --export writes it:
//
//   # comment                   a line whose first character other than blanks is '#'
//   Titel: Beispiel             the title: what follows "Titel:" and one blank, up to 32
//                               characters of code page 437
//   2; 1; 3                     an equation: its n coefficients and its right-hand side,
//   1; 3; 5                     separated by ';'; a '#' starts a comment up to the line end
//
// Read, the form forgives what a script leaves out: a system at the start of the text or after a
// blank line may begin with its first equation (its title is then empty), and a title line right
// after a complete system begins the next one without the blank line. A tab is a blank.
//
// The first equation's values give n (2 to 9), and the system has n equations of n + 1 values
// each. Every value is read as the entry field reads a typed line (blanks removed, the first comma
// a point) with its refusals and range, and written as the decimal with the fewest digits that
// stores the same six bytes, so that a record written and read again has the same system cells.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/task_record.h"

namespace merko {

// One system read from a text: its record as a save makes it (every cell outside the system 0)
// and the line of its title, or of its first equation when it has none.
struct TextTask {
  TaskRecord Record;
  std::int64_t Line = 0;
};

// What is wrong on a line (1-based), in UTF-8: German, then English in brackets.
struct TextError {
  std::int64_t Line = 0;
  std::string Message;
};

// The longest line a text may hold, its line end not counted. A longer one is an error, and
// none of it is kept.
inline constexpr std::size_t kMaxTextLine = std::size_t{64} * 1024;

// Reads a text piece by piece as it arrives, in the memory of one line: each system is handed
// over as soon as its last equation is read, and each error as soon as it is found, in the order
// of the lines. A line ending may be "\r\n", and a byte order mark may lead. After an error the
// rest of its system is passed over up to the next blank line or title, so that each error found
// is one of its own; the systems without an error are read all the same. A line of values right
// after a complete system is an error of its own (one equation too many). A title line that ends
// an unfinished system is the line of that system's error, and of its own title's when it has one:
// the one place where two errors share a line. A NUL byte, or bytes that are not UTF-8, make the
// text no text: one error at that line, and nothing after it is read.
class TaskTextReader {
 public:
  using SystemRead = std::function<void(const TextTask&)>;
  using ErrorFound = std::function<void(const TextError&)>;
  TaskTextReader(SystemRead system, ErrorFound error);
  ~TaskTextReader();
  TaskTextReader(const TaskTextReader&) = delete;
  TaskTextReader& operator=(const TaskTextReader&) = delete;

  // Takes the next bytes of the text. False once the text has turned out to be no text: the
  // rest need not be read.
  bool Feed(std::string_view bytes);
  // The text has ended.
  void Finish();

 private:
  class Lines;
  std::unique_ptr<Lines> lines_;
};

struct TaskText {
  std::vector<TextTask> Tasks;
  std::vector<TextError> Errors;
};

// Reads every system of a whole text, as TaskTextReader does.
[[nodiscard]] TaskText ReadTaskText(std::string_view text);

// True for a record the text form holds: 2 to 9 variables.
[[nodiscard]] bool HasTextForm(const TaskRecord& record);

// The title line and the equation lines of the record, each ended by "\n".
// Pre: HasTextForm(record).
[[nodiscard]] std::string TaskTextOf(const TaskRecord& record);

// TaskTextOf(record) appended to text: a writer of many records that reuses one string makes no
// allocation once the string has the room.
// Pre: HasTextForm(record).
void AppendTaskText(const TaskRecord& record, std::string& text);

// The title as UTF-8, each code as its glyph: the control codes as ☺, ♪ …, so that none reaches
// a terminal.
[[nodiscard]] std::string TitleGlyphs(const TaskRecord& record);

}  // namespace merko
