// Tasks as text through the real program: systems typed and saved in the screen, written out with
// --export, read into an empty directory with --import and written out again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_helpers.h"
#include "store/store_fixture.h"
#include "store/task_record.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace merko::testing {
namespace {

// Status stays -1 when the program could not be started or did not end, a value no exit status can
// have, so a check for 0 or 1 fails.
struct ShellRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// merko with `arguments` in `directory`, its standard streams pipes, as from a script.
ShellRun RunMerko(const std::filesystem::path& directory,
                  const std::vector<std::string>& arguments) {
  PtySession session(PtyOptions()
                         .WithDirectory(directory.string())
                         .WithArguments(arguments)
                         .WithPipes(true, true, true));
  ShellRun run;
  // No failure is recorded here and both texts stay empty, so a caller that compares only outputs
  // could find two failed runs equal.
  if (!session.Start() || !session.WaitForExit()) return run;
  EXPECT_EQ(session.RawOutput(), "") << "the terminal was written to";
  run.Status = session.ExitCode();
  run.Out = session.PipedOutput();
  run.Err = session.PipedErrorOutput();
  return run;
}

// F2 at the menu with the title typed.
void Save(PtySession& session, const std::string& title) {
  session.Press(PtyKey::F2);
  // A failed ASSERT leaves only this function, which is why the callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(session.WaitForText(25, "LGS speichern -> Bezeichnung:")) << session.ScreenText();
  session.Type(title + "\r");
  ASSERT_TRUE(WaitForKeyLine(session));
}

// The text is compared after a full round trip and then the stored records, since equal text alone
// would not show a difference that the printed digits hide.
TEST(TextCommandEndToEnd, TheProgramsOwnSavesComeBackByteForByte) {
  TempDir home;
  const std::filesystem::path saved = home.Path() / "saved";
  const std::filesystem::path empty = home.Path() / "empty";
  std::filesystem::create_directories(saved);
  std::filesystem::create_directories(empty);
  {
    PtySession session(PtyOptions().WithDirectory(saved.string()));
    ASSERT_TRUE(StartToMenu(session));
    // The input forms differ from the exported ones: a decimal comma becomes a point and blanks
    // inside a number vanish, so "1 000,5" comes out as 1000.5.
    ASSERT_NO_FATAL_FAILURE(
        TypeSystem(session, {{"0,1", "-2,5", "1 000,5"}, {"1E-7", "3,14159265359", "1,7E38"}}));
    ASSERT_NO_FATAL_FAILURE(Save(session, "Übung 1"));
    ASSERT_NO_FATAL_FAILURE(TypeSystem(session, {{",333333333333", "-123456789012", "1E-38", "7"},
                                                 {"2", "0", "-0,000001", "1,5"},
                                                 {"1 2 3", "-,5", "4,25E3", "1E30"}}));
    // The blanks at both ends belong to the title and must survive: the export shows two blanks
    // after "Titel:", the separator and the title's own.
    ASSERT_NO_FATAL_FAILURE(Save(session, " zwei ═ "));
    EndProgram(session);
  }
  const ShellRun list = RunMerko(saved, {"--list"});
  EXPECT_EQ(list.Status, 0) << list.Err;
  // Titles are padded to 32 characters, not bytes: "Übung 1" has 7 and gets 25 blanks, the second
  // title has 8 and gets 24.
  EXPECT_EQ(list.Out,
            "    1  Übung 1" + Blanks(25) + "  2\n    2   zwei ═ " + Blanks(24) + "  3\n");

  const ShellRun first = RunMerko(saved, {"--export"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out,
            "Titel: Übung 1\n0.1; -2.5; 1000.5\n1E-7; 3.14159265359; 1.7E38\n\n"
            "Titel:  zwei ═ \n0.333333333333; -123456789012; 1E-38; 7\n2; 0; -0.000001; 1.5\n"
            "123; -0.5; 4250; 1E30\n\n");
  // Copied under another name, so that the directory has no MERKO.DAT and the import has to create
  // it.
  std::filesystem::copy_file(saved / "MERKO.DAT", empty / "original.dat");
  {
    std::ofstream text(empty / "aufgaben.txt", std::ios::binary);
    text << first.Out;
  }
  const ShellRun import = RunMerko(empty, {"--import", "aufgaben.txt"});
  EXPECT_EQ(import.Status, 0) << import.Err;
  EXPECT_EQ(import.Out, "");
  EXPECT_EQ(import.Err, "");
  const ShellRun second = RunMerko(empty, {"--export"});
  EXPECT_EQ(second.Status, 0);
  EXPECT_EQ(second.Out, first.Out);

  auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<TaskRecord> originals = RecordsOf(bytes(empty / "original.dat"));
  const std::vector<TaskRecord> imported = RecordsOf(bytes(empty / "MERKO.DAT"));
  // The loop below indexes both vectors up to 2, so a wrong count must end the test here.
  ASSERT_EQ(originals.size(), 2u);
  ASSERT_EQ(imported.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    // What the program saves is the system and zeros around it: the records are the same.
    EXPECT_TRUE(Encode(imported[k]) == Encode(originals[k])) << "record " << k + 1;
  }
}

// A stored task solved by its number: the report of the same system solved as text.
TEST(TextCommandEndToEnd, SolveTaskSolvesAStoredTaskByNumber) {
  TempDir directory;
  // The same text is the second task of a.txt and the whole of b.txt. The first task, x + y = 1
  // and x + y = 2, has no solution, so solving the wrong one would show.
  const std::string second = "Titel: zwei\n2; 1; 3\n1; 3; 5\n";
  {
    std::ofstream text(directory.Path() / "a.txt", std::ios::binary);
    text << "Titel: eins\n1; 1; 1\n1; 1; 2\n\n" << second;
    std::ofstream alone(directory.Path() / "b.txt", std::ios::binary);
    alone << second;
  }
  const ShellRun import = RunMerko(directory.Path(), {"--import", "a.txt"});
  ASSERT_EQ(import.Status, 0) << import.Err;
  const ShellRun stored = RunMerko(directory.Path(), {"--solve", "--task", "2"});
  EXPECT_EQ(stored.Status, 0);
  EXPECT_EQ(stored.Err, "");
  EXPECT_EQ(stored.Out, RunMerko(directory.Path(), {"--solve", "b.txt"}).Out);
  // Guards against two empty outputs being equal. From 2x + y = 3 and x + 3y = 5 follow 0.8 and
  // 1.4.
  EXPECT_NE(stored.Out.find("      x =  │   1.400000 │\n"), std::string::npos) << stored.Out;
  // The first number past the end, given in the form with an equals sign.
  const ShellRun past = RunMerko(directory.Path(), {"--solve", "--task=3"});
  EXPECT_EQ(past.Status, 1);
  EXPECT_EQ(past.Out, "");
  EXPECT_EQ(past.Err,
            "merko: MERKO.DAT: keine Aufgabe 3, die Datei hat 2 Aufgaben (no task 3, the file "
            "holds 2 tasks)\n");
}

// Written into a full device, the export is a failure, not a short success.
TEST(TextCommandEndToEnd, AnExportThatCannotBeWrittenFails) {
  TempDir directory;
  TaskRecord record = MakeTaskRecord(2, "x", Matrix{});
  const TaskRecordBytes raw = Encode(record);
  {
    std::ofstream out("MERKO.DAT", std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  // RunMerko always connects pipes, so the child is started by hand to get /dev/full as its
  // output: it opens normally, but every write fails with ENOSPC.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    const int null = open("/dev/null", O_WRONLY);
    // Codes 99 and 98 keep a failed setup apart from the expected status 1. _exit skips the exit
    // handlers and buffered output copied from the test process.
    if (full < 0 || null < 0) _exit(99);
    dup2(full, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(MERKO_BINARY, MERKO_BINARY, "--export", static_cast<char*>(nullptr));
    _exit(98);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only after a normal end; death by a signal must not count as a
  // reported failure.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace merko::testing
