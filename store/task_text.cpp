#include "store/task_text.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "console/cp437.h"
#include "console/edit_number.h"
#include "console/utf8.h"
#include "numeric/parse_real.h"
#include "numeric/shortest_decimal.h"

namespace merko {
namespace {

constexpr std::string_view kTitleMark = "Titel:";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr char kComment = '#';
constexpr int kMinVariables = 2;
// Added to the message about a line of one value.
constexpr std::string_view kSeparatorHint =
    "; Werte werden mit ; getrennt (values are separated by ;)";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Empty, or blanks alone: the end of a system.
bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// A blank line gives false here; the reader has already taken it as the end of a system by then.
bool IsCommentLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return c == kComment;
  }
  return false;
}

std::string Number(long long n) { return std::to_string(n); }

// The parts one after the other: a message put together from its words and numbers.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// "1 Wert" and "2 Werte", "1 value" and "2 values".
std::string Values(long long n, bool english) {
  const char* word = english ? (n == 1 ? " value" : " values") : (n == 1 ? " Wert" : " Werte");
  return Joined({Number(n), word});
}

std::string CodePoint(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

// The title's characters in code page 437, or the message why the text cannot be one.
bool TitleFromText(std::string_view text, std::string& title, std::string& message) {
  title.clear();
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character next = NextCharacter(text, i);
    i += next.Size;
    if (!next.Whole) {
      message = "Titel ist kein gültiges UTF-8 (the title is not valid UTF-8)";
      return false;
    }
    const int code = Cp437FromGlyph(next.Character);
    if (code < 0) {
      const std::string point = CodePoint(next.Character);
      message = Joined({"Zeichen ", point, " im Titel gibt es in Codepage 437 nicht (character ",
                        point, " of the title is not in code page 437)"});
      return false;
    }
    title += static_cast<char>(code);
  }
  if (title.size() > kTitleCapacity) {
    const std::string count = Number(static_cast<long long>(title.size()));
    message = Joined({"Titel hat ", count, " Zeichen, höchstens 32 (the title has ", count,
                      " characters, at most 32)"});
    return false;
  }
  return true;
}

// The values of an equation line, each as it stands between the separators, the comment cut off,
// into `fields` (emptied first; a reader of many lines keeps its room).
void Fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  std::size_t i = 0;
  for (; i < line.size() && line[i] != kComment; ++i) {
    if (line[i] == kSeparator) {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(line.substr(start, i - start));
}

// One value as the entry field stores it, or the message why it stores none.
bool ValueFromText(std::string_view field, std::size_t index, Real6& value, std::string& message) {
  // A value is short but a field may fill a line: the cleaned text lies in a small room on the
  // stack, or on the heap for a long field.
  constexpr std::size_t kSmallField = 64;
  char small[kSmallField + 1];
  std::string large;
  char* room = small;
  if (field.size() > kSmallField) {
    large.resize(field.size() + 1);
    room = large.data();
  }
  // A tab is a blank of the text form, which the entry field's rule removes with the others.
  const std::string_view text = CleanNumberTextIn(field, true, room);
  if (text.empty()) {
    const std::string which = Number(static_cast<long long>(index));
    message = Joined({"Wert ", which, " fehlt (value ", which, " is missing)"});
    return false;
  }
  const StoredReal stored = ParseStoredReal(text, value);
  if (stored.ErrorPosition != 0) {
    const std::string which = Number(static_cast<long long>(index));
    message = Joined({"Wert ", which, " ist keine Zahl (value ", which, " is not a number)"});
    return false;
  }
  if (!stored.Stored) {
    const std::string which = Number(static_cast<long long>(index));
    message = Joined(
        {"Wert ", which, " überschreitet den Zahlenbereich (value ", which, " is out of range)"});
    return false;
  }
  return true;
}

class TextReader {
 public:
  TextReader(TaskTextReader::SystemRead system, TaskTextReader::ErrorFound error)
      : system_(std::move(system)), error_(std::move(error)) {}

  void Line(std::int64_t number, std::string_view line) {
    if (IsBlankLine(line)) {
      if (state_ == State::InTask) EndTask(number);
      state_ = State::BetweenTasks;
      return;
    }
    if (IsCommentLine(line)) return;
    if (line.starts_with(kTitleMark)) {
      // A title ends the system before it: a complete one needs no blank line, an unfinished one
      // is short of equations. Either way the title begins the next system.
      if (state_ == State::InTask) EndTask(number);
      BeginTask(number, line.substr(kTitleMark.size()));
      return;
    }
    switch (state_) {
      // What follows an error is passed over up to the next system.
      case State::Skipping: return;
      // Only a blank line lets equations begin a system of their own: right after a complete
      // system they are one equation too many, as a mistyped system most likely has.
      case State::Complete: {
        const std::string n = Number(n_);
        Fail(number, Joined({"Gleichung zu viel: das System hat ", n, " Variable, also ", n,
                             " Gleichungen (one equation too many: the system has ", n,
                             " variables, so ", n, " equations)"}));
        return;
      }
      case State::BetweenTasks: StartTask(number, std::string()); break;
      case State::InTask: break;
    }
    Equation(number, line);
  }

  void Fail(std::int64_t line, std::string message) {
    error_(TextError{line, std::move(message)});
    state_ = State::Skipping;
  }

  // The text has ended after line `last`.
  void Finish(std::int64_t last) {
    if (state_ == State::InTask) EndTask(last);
    state_ = State::BetweenTasks;
  }

 private:
  enum class State { BetweenTasks, InTask, Complete, Skipping };

  void BeginTask(std::int64_t line, std::string_view text) {
    // The one blank behind the mark is the form's own; any further blank belongs to the title.
    if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::string title;
    std::string message;
    if (!TitleFromText(text, title, message)) {
      Fail(line, message);
      return;
    }
    StartTask(line, title);
  }

  // A system begins at `line`, its title line or, without a title, its first equation.
  void StartTask(std::int64_t line, const std::string& title) {
    task_ = TextTask{MakeTaskRecord(0, title, Matrix{}), line};
    n_ = 0;
    rows_ = 0;
    state_ = State::InTask;
  }

  void Equation(std::int64_t line, std::string_view text) {
    Fields(text, fields_);
    const std::vector<std::string_view>& fields = fields_;
    const auto count = static_cast<long long>(fields.size());
    // One value where an equation has three at least: most likely values written with blanks
    // between them, which the entry field's rule joins into one number.
    const std::string_view hint = count == 1 ? kSeparatorHint : std::string_view();
    if (n_ == 0) {
      if (count - 1 < kMinVariables || count - 1 > kMaxVariables) {
        std::string message = Joined({Values(count, false),
                                      ": eine Gleichung hat 2 bis 9 Koeffizienten und die rechte "
                                      "Seite, getrennt durch ; (",
                                      Values(count, true),
                                      ": an equation has 2 to 9 coefficients and the right-hand "
                                      "side, separated by ;)"});
        message += hint;
        Fail(line, std::move(message));
        return;
      }
      n_ = static_cast<int>(count - 1);
    } else if (count != n_ + 1) {
      const std::string want = Number(n_ + 1);
      Fail(line, Joined({Values(count, false), " statt ", want, " (", Values(count, true),
                         " instead of ", want, ")", hint}));
      return;
    }
    const int row = rows_ + 1;
    for (std::size_t j = 0; j < fields.size(); ++j) {
      std::string message;
      if (!ValueFromText(fields[j], j + 1, task_.Record.Coeffs[row][j + 1], message)) {
        Fail(line, message);
        return;
      }
    }
    rows_ = row;
    // The last equation completes the system: it is handed over at once, before any later line
    // has come.
    if (rows_ == n_) {
      task_.Record.VarCount = static_cast<std::uint8_t>(n_);
      state_ = State::Complete;
      system_(task_);
    }
  }

  // Pre: the system begun is unfinished; `line` is where its next equation was wanted.
  void EndTask(std::int64_t line) {
    state_ = State::BetweenTasks;
    if (n_ == 0) {
      Fail(line, "Aufgabe ohne Gleichung (a system without equations)");
      return;
    }
    const std::string missing = Number(rows_ + 1);
    const std::string n = Number(n_);
    Fail(line, Joined({"Gleichung ", missing, " von ", n, " fehlt (equation ", missing, " of ", n,
                       " is missing)"}));
  }

  TaskTextReader::SystemRead system_;
  TaskTextReader::ErrorFound error_;
  State state_ = State::BetweenTasks;
  TextTask task_;
  int n_ = 0;
  int rows_ = 0;
  std::vector<std::string_view> fields_;
};

void AppendTitleGlyphs(const TaskRecord& record, std::string& text) {
  for (char code : TitleOf(record))
    AppendUtf8(text, Cp437ToUnicode(static_cast<std::uint8_t>(code)));
}

}  // namespace

// The bytes cut into lines, each checked as text as it comes: never more than one line, and of
// that never more than the longest line allowed (and a carriage return), is kept.
class TaskTextReader::Lines {
 public:
  Lines(SystemRead system, ErrorFound error) : reader_(std::move(system), std::move(error)) {}

  bool Feed(std::string_view bytes) {
    if (stopped_) return false;
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view part = bytes.substr(0, end);
      // A line end inside a character cuts it short.
      if (!Decodes(part) || (end != std::string_view::npos && inCharacter_)) {
        NotText();
        return false;
      }
      // A line that lies whole in these bytes is read where it lies; only the start of a line
      // cut by the end of the bytes is kept for the next ones.
      if (end != std::string_view::npos && line_.empty() && !overlong_) {
        overlong_ = part.size() > kMaxTextLine + 1;
        EndLine(part);
        bytes.remove_prefix(end + 1);
        continue;
      }
      const std::size_t room = kMaxTextLine + 1 - std::min(line_.size(), kMaxTextLine + 1);
      line_.append(part.substr(0, room));
      if (part.size() > room) overlong_ = true;
      if (end == std::string_view::npos) break;
      EndLine(line_);
      bytes.remove_prefix(end + 1);
    }
    return true;
  }

  void Finish() {
    if (stopped_) return;
    // A character cut off by the end is no text either.
    if (inCharacter_) {
      NotText();
      return;
    }
    if (!line_.empty() || overlong_) EndLine(line_);
    reader_.Finish(number_);
    stopped_ = true;
  }

 private:
  // True while the bytes continue the text as UTF-8, without a NUL byte.
  bool Decodes(std::string_view part) {
    for (char c : part) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (!inCharacter_ && byte < 0x80) {
        if (byte == 0) return false;
        continue;
      }
      const Utf8Decoder::Step step = inCharacter_ ? decoder_.Next(byte) : decoder_.Start(byte);
      if (step == Utf8Decoder::Step::Invalid) return false;
      inCharacter_ = step == Utf8Decoder::Step::More;
    }
    return true;
  }

  void NotText() {
    stopped_ = true;
    reader_.Fail(number_ + 1, "keine Textdatei (not a text file)");
  }

  // Pre: `line` is line_ or, with line_ empty, the whole line as it came.
  void EndLine(std::string_view line) {
    ++number_;
    if (number_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (overlong_ || line.size() > kMaxTextLine) {
      reader_.Fail(number_, "Zeile länger als 64 KiB (the line is longer than 64 KiB)");
    } else {
      reader_.Line(number_, line);
    }
    line_.clear();
    overlong_ = false;
  }

  TextReader reader_;
  std::string line_;
  bool overlong_ = false;
  std::int64_t number_ = 0;  // the lines ended so far
  Utf8Decoder decoder_;
  bool inCharacter_ = false;
  bool stopped_ = false;
};

TaskTextReader::TaskTextReader(SystemRead system, ErrorFound error)
    : lines_(std::make_unique<Lines>(std::move(system), std::move(error))) {}

TaskTextReader::~TaskTextReader() = default;

bool TaskTextReader::Feed(std::string_view bytes) { return lines_->Feed(bytes); }

void TaskTextReader::Finish() { lines_->Finish(); }

TaskText ReadTaskText(std::string_view text) {
  TaskText result;
  TaskTextReader reader([&](const TextTask& task) { result.Tasks.push_back(task); },
                        [&](const TextError& error) { result.Errors.push_back(error); });
  if (reader.Feed(text)) reader.Finish();
  return result;
}

bool HasTextForm(const TaskRecord& record) {
  return record.VarCount >= kMinVariables && record.VarCount <= kMaxVariables;
}

std::string TitleGlyphs(const TaskRecord& record) {
  std::string text;
  AppendTitleGlyphs(record, text);
  return text;
}

void AppendTaskText(const TaskRecord& record, std::string& text) {
  text += kTitleMark;
  text += ' ';
  AppendTitleGlyphs(record, text);
  text += '\n';
  // Each equation line is written in place and appended whole.
  char line[(kMaxVariables + 1) * (kShortestDecimalLength + 2) + kShortestDecimalRoom];
  const int n = record.VarCount;
  for (int i = 1; i <= n; ++i) {
    char* out = line;
    for (int j = 1; j <= n + 1; ++j) {
      if (j > 1) {
        *out++ = kSeparator;
        *out++ = ' ';
      }
      out = WriteShortestDecimal(record.Coeffs[i][j], out);
    }
    *out++ = '\n';
    text.append(line, static_cast<std::size_t>(out - line));
  }
}

std::string TaskTextOf(const TaskRecord& record) {
  std::string text;
  AppendTaskText(record, text);
  return text;
}

}  // namespace merko
