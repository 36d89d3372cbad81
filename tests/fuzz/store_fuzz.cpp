// The task file: any file content driven through the list and load command (F3) and the delete
// command (F4), with answers decoded from the bytes, in a directory of its own.
//
// Input: the number of whole records (0 to 40), whether a torn tail trails them (a partial record,
// or records of zero bytes and perhaps a partial record of zeros), the spelling
// of the file's name, a run of commands with their answers, and then the bytes that overwrite the
// head of each record (count, title length, title, first elements); the rest of every record is a
// pattern of its own, so that no two records are alike unless the bytes make them so.
//
// Properties after every command:
// - No command stops with the I/O error stop: a torn tail is passed over, and said so once.
// - A command that ends of itself leaves exactly one task file (whatever its spelling). Load leaves
//   it unchanged. Delete leaves it unchanged or removes exactly one of the tasks before the tail,
//   keeping every other task byte for byte in its order and the tail not at all, and leaves no
//   temporary file behind.
// - Load leaves the program's system as it was or makes it a copy of one record, never one with
//   more than 9 variables; delete shows nothing but its messages (rows 1 to 24 stay as they were).
// - No command touches the frame (rows 1 to 3, columns 1 and 80), and every message shown is one
//   of the command's own. The program runs alone, after its start-up step: a delete never finds
//   that its list has changed.
// A command left waiting for keys when the answers run out must not have changed any file. The
// commands follow one another in one program, so that a file one leaves behind meets the later
// ones.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "console/console.h"
#include "console/io_error.h"
#include "fuzz/fuzz_check.h"
#include "numeric/matrix.h"
#include "store/delete_task.h"
#include "store/file_system.h"
#include "store/load_task.h"
#include "store/record_file.h"
#include "store/task_file.h"
#include "store/task_record.h"
#include "support/pass_through_file_system.h"
#include "support/scripted_terminal.h"

namespace {

using merko::Console;
using merko::kTaskRecordSize;
using merko::fuzz::ByteReader;
using merko::fuzz::Check;
using merko::testing::ScriptedTerminal;

constexpr std::size_t kRecord = kTaskRecordSize;
constexpr int kMaxRecords = 40;
constexpr int kMaxCommands = 6;

// Thrown by the I/O error stop, in place of ending the process.
struct IoStopped {
  int Code;
};

[[noreturn]] void ThrowStop() { throw IoStopped{merko::PendingIoError()}; }

// The system's own calls without the flushes to the disk, which only cost time here.
class NoFlushFileSystem final : public merko::testing::PassThroughFileSystem {
 public:
  int Sync(int) override { return 0; }
  int SyncDirectory(const char*) override { return 0; }
};

// A directory of its own, in memory where there is one, made the current one while an input runs
// (libFuzzer reads and writes its corpus by relative names between the inputs).
class WorkDirectory {
 public:
  WorkDirectory() {
    path_ = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    path_ += "/merko-fuzz-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) merko::fuzz::Fail("no directory to work in");
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The bytes of the one entry whose name is `name` without regard to case; nothing when there is
// none. Two such entries break the case-insensitive naming.
std::optional<std::string> FileNamed(const char* name) {
  std::optional<std::string> found;
  for (const std::string& entry : Entries()) {
    if (strcasecmp(entry.c_str(), name) != 0) continue;
    Check(!found.has_value(), "one file per name, whatever its spelling", entry);
    std::ifstream in(entry, std::ios::binary);
    found = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return found;
}

// The number of the file's tasks: its whole records up to the trailing run of zero records.
std::size_t TaskCount(const std::string& file) {
  std::size_t count = file.size() / kRecord;
  while (count > 0 && file.find_first_not_of('\0', kRecord * (count - 1)) >= kRecord * count) {
    --count;
  }
  return count;
}

bool HasTornTail(const std::string& file) { return TaskCount(file) * kRecord != file.size(); }

std::string WithoutRecord(const std::string& file, std::size_t k) {
  return file.substr(0, kRecord * (k - 1)) +
         file.substr(kRecord * k, TaskCount(file) * kRecord - kRecord * k);
}

// The record's bytes: the pattern of record `number`, its head overwritten from the input.
std::string MakeRecord(ByteReader& in, int number) {
  std::string record(kRecord, '\0');
  for (std::size_t i = 0; i < kRecord; ++i) {
    record[i] = static_cast<char>((number * 37 + static_cast<int>(i) * 11 + 5) & 0xFF);
  }
  record[0] = static_cast<char>(in.Byte());  // the count
  record[1] = static_cast<char>(in.Byte());  // the title's length
  const std::string head = in.Bytes(static_cast<std::size_t>(in.InRange(0, 48)));
  record.replace(2, head.size(), head);
  return record;
}

// One answer of the user, decoded from a byte: a typed number, a J or N, an odd line or an
// editing key, or any key at all.
void AddAnswer(ScriptedTerminal& terminal, std::uint8_t b, int records) {
  const int arg = b >> 3;
  switch (b & 7) {
    case 0:
    case 1:
    case 2: terminal.Line(std::to_string(arg - 2)); break;
    case 3: {
      const int choices[] = {records, records + 1, 18, 19, 36, 37, 32767, -32768};
      terminal.Line(std::to_string(choices[arg % 8]));
      break;
    }
    case 4: terminal.Type(std::string(1, "JNjn"[arg % 4])); break;
    case 5: {
      const char* lines[] = {"", "x", "$A", " 5", "+3", "40000", "-40000", "99999999999"};
      terminal.Line(lines[arg % 8]);
      break;
    }
    case 6:
      if (arg < 10) {
        terminal.Function(arg + 1);
      } else {
        const std::uint8_t keys[] = {27, 8, 1, 4, 6, 13, 19, 7, 10, 0};
        terminal.Key(keys[arg % 10], arg % 10 == 9 ? 59 : 0);
      }
      break;
    default: terminal.Key(static_cast<std::uint8_t>(arg * 8 + 3)); break;
  }
}

using Screen = std::array<std::array<merko::Cell, 80>, 25>;

Screen Snapshot(const merko::ScreenModel& model) {
  Screen cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) cells[row - 1][column - 1] = model.At(column, row);
  }
  return cells;
}

void CheckFrame(const Screen& before, const Screen& after) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row > 3 && column != 1 && column != 80) continue;
      Check(before[row - 1][column - 1] == after[row - 1][column - 1],
            "no command touches the frame", "row " + std::to_string(row));
    }
  }
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Program {
  ScriptedTerminal Term;
  Console Con{Term};
  NoFlushFileSystem Files;
  merko::RecordFile TaskFile{kRecord, Files};
  merko::Matrix WorkMatrix{};
  std::int16_t VarCount = -7;  // no record holds it
  std::vector<std::string> Messages;

  Program() {
    // A message stands for 1.5 s; a beep waits for its length too, but shows nothing new.
    Term.OnWait = [this](const merko::ScreenModel& screen, int milliseconds) {
      if (milliseconds == 1500)
        Messages.push_back(Trimmed(merko::testing::RowText(screen, 25, 1, 79)));
    };
    for (auto& row : WorkMatrix) row.fill(merko::ToReal6(-12345.5L));
    merko::DrawFrame(Con);
    merko::PrepareTaskFile(TaskFile);
  }
};

void CheckLoad(const Program& program, bool loaded, const std::string& file,
               const merko::Matrix& matrixBefore, std::int16_t varCountBefore) {
  if (!loaded) {
    Check(program.VarCount == varCountBefore && program.WorkMatrix == matrixBefore,
          "a load that loads nothing leaves the system as it was");
    return;
  }
  bool found = false;
  for (std::size_t k = 1; k <= file.size() / kRecord && !found; ++k) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data() + kRecord * (k - 1));
    const merko::TaskRecord record =
        merko::Decode(std::span<const std::uint8_t, kRecord>(bytes, kRecord));
    found = record.Coeffs == program.WorkMatrix && record.VarCount == program.VarCount;
  }
  Check(found, "a load makes the system a copy of one record");
  Check(program.VarCount >= 0 && program.VarCount <= 9,
        "no system of more than 9 variables is loaded", std::to_string(program.VarCount));
}

void CheckDeleteResult(const std::string& before, const std::string& after) {
  if (after == before) return;
  bool one = false;
  for (std::size_t k = 1; k <= TaskCount(before) && !one; ++k)
    one = after == WithoutRecord(before, k);
  Check(one, "a delete removes one task and keeps every other byte for byte, without the tail");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkDirectory directory;
  merko::SetIoStopHook(&ThrowStop);
  const InDirectory here(directory.Path());
  merko::fuzz::subject = {};
  for (const std::string& entry : Entries()) std::filesystem::remove_all(entry);
  (void)merko::TakeIoResult();

  ByteReader in(data, size);
  const int records = in.InRange(0, kMaxRecords);
  const std::uint8_t tailByte = in.Byte();
  const std::size_t tail =
      tailByte < 192 ? 0 : static_cast<std::size_t>(tailByte - 192) * 11 % (kRecord - 1) + 1;
  const std::size_t zeroTail =
      tailByte < 160 || tailByte >= 192
          ? 0
          : kRecord * (1 + (tailByte - 160U) % 3) + (tailByte - 160U) / 3 * 37 % kRecord;
  const char* spellings[] = {"MERKO.DAT", "merko.dat", "Merko.Dat", "MERKO.Dat"};
  const char* spelling = spellings[in.Byte() % 4];
  const std::size_t commandLength = in.Byte();
  const std::size_t start = size - in.Left();
  const std::size_t length = std::min(commandLength, in.Left());
  ByteReader commands(data + start, length);
  ByteReader heads(data + start + length, in.Left() - length);

  std::string file;
  for (int number = 1; number <= records; ++number) file += MakeRecord(heads, number);
  file += std::string(tail, '\x5A') + std::string(zeroTail, '\0');
  {
    std::ofstream out(spelling, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }

  Program program;
  for (int n = 0; n < kMaxCommands && !commands.Empty(); ++n) {
    const bool deleting = (commands.Byte() & 1) != 0;
    for (int answers = commands.InRange(0, 12); answers > 0; --answers) {
      AddAnswer(program.Term, commands.Byte(), records);
    }
    const std::string before = FileNamed("MERKO.DAT").value_or("");
    const std::optional<std::string> tempBefore = FileNamed("MERKO.TMP");
    const Screen screenBefore = Snapshot(program.Con.Model());
    const merko::Matrix matrixBefore = program.WorkMatrix;
    const std::int16_t varCountBefore = program.VarCount;
    program.Messages.clear();
    program.Con.SetWindow(2, 4, 79, 24);
    bool loaded = false;
    try {
      if (deleting) {
        merko::DeleteTask(program.Con, program.TaskFile);
      } else {
        loaded =
            merko::LoadTask(program.Con, program.WorkMatrix, program.VarCount, program.TaskFile);
      }
    } catch (const merko::testing::ScriptEnd&) {
      // The program waits for a key that never comes; nothing may have been written yet.
      Check(FileNamed("MERKO.DAT").value_or("") == before,
            "a command waiting for keys has changed nothing");
      return 0;
    } catch (const IoStopped& stop) {
      Check(false, "no command stops", std::to_string(stop.Code));
    }
    Check(merko::PendingIoError() == 0, "no error code stays pending after a command");
    Check(!program.TaskFile.IsOpen(), "the task file is closed between commands");
    const std::optional<std::string> after = FileNamed("MERKO.DAT");
    Check(after.has_value(), "the task file stays");
    const Screen screenAfter = Snapshot(program.Con.Model());
    CheckFrame(screenBefore, screenAfter);
    std::set<std::string> allowed;
    if (deleting) {
      CheckDeleteResult(before, *after);
      const std::optional<std::string> temp = FileNamed("MERKO.TMP");
      Check(!temp.has_value() || (*after == before && temp == tempBefore),
            "a delete leaves no temporary file of its own");
      for (int row = 0; row < 24; ++row) {
        Check(screenBefore[row] == screenAfter[row], "a delete shows nothing but its messages",
              "row " + std::to_string(row + 1));
      }
      allowed = {"Zurück zum Menü !", "Aufgabe existiert nicht !"};
    } else {
      Check(*after == before, "a load leaves the task file as it was");
      CheckLoad(program, loaded, before, matrixBefore, varCountBefore);
      allowed = {"Aufgabe fehlerhaft, nicht geladen !", "Bitte zuerst eine Matrix eingeben !"};
    }
    // Said once where a torn tail is found, before the list's or the delete's first prompt.
    const std::string passedOver = "Unvollständige Aufgabe am Dateiende übergangen !";
    const auto saidPassedOver =
        std::count(program.Messages.begin(), program.Messages.end(), passedOver);
    Check(saidPassedOver <= 1, "a torn tail is said once");
    if (saidPassedOver == 1)
      Check(HasTornTail(before), "only a torn tail is said to be passed over");
    for (const std::string& message : program.Messages) {
      Check(allowed.count(message) == 1 || message == passedOver,
            "every message is one of the command's own", message);
    }
  }
  return 0;
}
