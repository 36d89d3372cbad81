// The text reader as --import and --solve drive it: piece by piece, each system handed over as
// soon as its last equation has come, and a text that is no text given up at once.

#include "store/task_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/task_record.h"

namespace merko {
namespace {

struct Read {
  std::vector<std::string> Systems;  // title and line of each, in order
  std::vector<std::string> Errors;   // line and message of each
  bool operator==(const Read&) const = default;
};

// Feeds `text` in pieces of `piece` bytes.
Read InPieces(std::string_view text, std::size_t piece) {
  Read read;
  TaskTextReader reader(
      [&](const TextTask& task) {
        read.Systems.push_back(TitleOf(task.Record) + "@" + std::to_string(task.Line));
      },
      [&](const TextError& error) {
        read.Errors.push_back(std::to_string(error.Line) + ": " + error.Message);
      });
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!reader.Feed(text.substr(at, piece))) return read;
  }
  reader.Finish();
  return read;
}

// Wherever the pieces are cut, in a CR LF, in the byte order mark, in a character of the title,
// in a long line, the text reads as it reads whole.
TEST(TaskTextReader, ReadsTheSameInPiecesOfAnySize) {
  const std::string text =
      "\xEF\xBB\xBFTitel: Übung ═\r\n1;2;3\r\n4;5;6\r\n\r\nTitel: b\n1;x;3\n\n" +
      std::string("# ") + std::string(70000, '-') +
      "\nTitel: c\n1;1;1;1\n2;2;2;2\n3;3;3;3\n4;4;4;4\n";
  const Read whole = InPieces(text, text.size());
  EXPECT_EQ(whole.Systems, (std::vector<std::string>{"\x9A"
                                                     "bung \xCD@1",
                                                     "c@9"}));
  EXPECT_EQ(whole.Errors,
            (std::vector<std::string>{"6: Wert 2 ist keine Zahl (value 2 is not a number)",
                                      "8: Zeile länger als 64 KiB (the line is longer than 64 KiB)",
                                      "13: Gleichung zu viel: das System hat 3 Variable, also 3 "
                                      "Gleichungen (one equation too many: the system has 3 "
                                      "variables, so 3 equations)"}));
  for (std::size_t piece : {1, 2, 3, 5, 7, 64, 4096, 65536}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(InPieces(text, piece), whole);
  }
}

// The system is there before the blank line or the end of the text: a pipe's writer that waits
// for the answer gets it.
TEST(TaskTextReader, HandsOverASystemAtItsLastEquation) {
  int systems = 0;
  TaskTextReader reader([&](const TextTask&) { ++systems; }, [](const TextError&) {});
  EXPECT_TRUE(reader.Feed("Titel: x\n1;2;3\n4;5;"));
  EXPECT_EQ(systems, 0);
  EXPECT_TRUE(reader.Feed("6\n"));
  EXPECT_EQ(systems, 1);
}

// A NUL byte or a byte that is no UTF-8 ends the reading where it stands: the system begun is not
// handed over, nothing later is looked at, and the end of the text adds nothing.
TEST(TaskTextReader, GivesUpATextThatIsNoText) {
  for (const std::string& bad : {std::string(1, '\0'), std::string("\xFF"), std::string("\xC0\xAF"),
                                 std::string("\xF4\x90\x80\x80")}) {
    SCOPED_TRACE(::testing::PrintToString(bad));
    std::vector<std::string> errors;
    int systems = 0;
    TaskTextReader reader([&](const TextTask&) { ++systems; },
                          [&](const TextError& e) { errors.push_back(std::to_string(e.Line)); });
    EXPECT_TRUE(reader.Feed("Titel: a\n1;2;3\n4;5;6\n\nTitel: b\n1;2;3\n"));
    EXPECT_FALSE(reader.Feed("4" + bad + ";5;6\n\nTitel: c\n1;2;3\n4;5;6\n"));
    EXPECT_FALSE(reader.Feed("Titel: d\n1;2;3\n4;5;6\n"));
    reader.Finish();
    EXPECT_EQ(systems, 1);
    EXPECT_EQ(errors, std::vector<std::string>{"7"});
  }
}

}  // namespace
}  // namespace merko
