// The program as its user meets it, through a pseudo-terminal: how fast a typed digit comes back,
// how many bytes the screen costs, what waiting costs, and how quickly the first frame stands.
// Every figure is taken beside its reference in the same run.
//
// Settings (environment): MERKO_BENCH_KEYS (digits typed, 2000), MERKO_BENCH_IDLE_SECONDS (length
// of each waiting window, 10), MERKO_BENCH_STARTS (start-ups timed per program, 20),
// MERKO_BENCH_BINARY (another build in merko's place), MERKO_BENCH_BEFORE (another build typing
// beside merko in figure 1, taking its turn key by key), MERKO_BENCH_PACKAGE (the package's
// program, started beside merko and nano in figure 4; the installed /usr/bin/merko by default).

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pty_process.h"
#include "bench/terminal_mirror.h"

namespace merko::bench {
namespace {

// MERKO_BENCH_BINARY runs another build of the program in merko's place (to weigh a change).
const char* const kMerko =
    std::getenv("MERKO_BENCH_BINARY") != nullptr ? std::getenv("MERKO_BENCH_BINARY") : MERKO_BINARY;
// MERKO_BENCH_BEFORE types beside merko in the latency figure, so that a change is weighed
// against the build before it under the same load.
const char* const kBefore = std::getenv("MERKO_BENCH_BEFORE");
const char* const kEcho = ECHO_BINARY;
const char* const kNano = "/usr/bin/nano";
const char* const kF1 = "\x1bOP";
const char* const kF5 = "\x1b[15~";
const char* const kF7 = "\x1b[18~";
constexpr int kVariables = 9;
constexpr int kDigitsPerNumber = 4;
constexpr int kNanoLineLength = 60;
// After a key's echo, output that follows within this time still belongs to the key.
constexpr int kKeyQuietMs = 2;

// An unset or empty variable, zero, a negative number and text without a leading number (atoi
// gives 0) each yield the fallback, so a caller gets a count above zero. "20x" counts as 20.
int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == 0) return fallback;
  int n = std::atoi(value);
  return n > 0 ? n : fallback;
}

bool HaveNano() { return access(kNano, X_OK) == 0; }

// A program in a pseudo-terminal with a mirror of what its terminal shows.
struct Session {
  PtyProcess Process;
  TerminalMirror Mirror;
  EchoScanner Scanner;
  std::size_t Bytes = 0;  // everything read so far
  Picture Last;           // the picture when the last change was counted
  // Carried through the Count calls of one session, so that a colour set for one picture need not
  // be paid for again in the next.
  LeanPen Pen;

  bool Start(const std::vector<std::string>& argv, const std::string& directory) {
    if (!Process.Start(argv, directory)) return false;
    // The picture before any output is the baseline for the first Count.
    Last = Mirror.Snapshot();
    return true;
  }

  // Takes in one chunk of output (waiting up to timeoutMs); its size, 0 on timeout, -1 at end.
  int Pump(int timeoutMs, std::string* chunkOut = nullptr) {
    std::string chunk;
    int n = Process.Read(chunk, timeoutMs);
    if (n > 0) {
      Mirror.Feed(chunk);
      Bytes += static_cast<std::size_t>(n);
      // A program may ask its terminal a question. The mirror's answers go back to it as a real
      // terminal's would, and can only be fetched after the chunk with the question has been fed
      // in.
      std::string replies = Mirror.TakeReplies();
      if (!replies.empty()) Process.Write(replies);
      // Moved out last, after the mirror and the byte count have used the chunk. On a timeout or
      // at the program's end the caller's string keeps its old content.
      if (chunkOut != nullptr) *chunkOut = std::move(chunk);
    }
    return n;
  }

  // Tests the condition before reading, so a state already on the screen returns true at once,
  // even if it is left over from an earlier screen. After that it is tested again following each
  // chunk until the deadline.
  bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 5000) {
    std::int64_t end = NowNs() + static_cast<std::int64_t>(deadlineMs) * 1000000;
    while (!condition()) {
      // Whole milliseconds, rounded down: with 999,999 ns left this is 0 and the wait ends. The
      // deadline covers the whole wait, so a program that keeps writing cannot extend it.
      auto left = static_cast<int>((end - NowNs()) / 1000000);
      if (left <= 0) return false;
      // -1 means the program's output has ended, and further reads would bring nothing. A timeout
      // gives 0 and goes back to the check of the deadline.
      if (Pump(left) < 0) return condition();
    }
    return true;
  }

  bool WaitForRow(int row, const char* text, int deadlineMs = 5000) {
    return WaitFor([&] { return Mirror.RowContains(row, text); }, deadlineMs);
  }

  bool WaitForCursor(int row, int column, int deadlineMs = 5000) {
    return WaitFor(
        [&] {
          Picture p = Mirror.Snapshot();
          return p.CursorRow == row && p.CursorColumn == column;
        },
        deadlineMs);
  }

  // Reads until one gap of quietMs passes without output, or until the output ends. It therefore
  // costs at least quietMs on a live program, and it must stay outside timed stretches.
  void Settle(int quietMs) {
    while (Pump(quietMs) > 0) {
    }
  }

  // The cells changed since the last count, and what the leanest encoder would have sent.
  PictureChange Count() {
    // Each call moves the baseline, so successive calls cover successive stretches of output
    // without overlap. A call whose result is dropped serves just to set a new baseline before a
    // measurement.
    Picture now = Mirror.Snapshot();
    PictureChange change = LeanChange(Last, now, Pen);
    Last = std::move(now);
    return change;
  }

  // Writes one character and waits for its glyph: the time in microseconds, or -1 when it did
  // not come. The output of the key is read to its end before returning.
  double TimeEcho(char digit) {
    std::string chunk;
    // Read before the write, so that handing the key to the terminal is part of the measured time.
    std::int64_t written = NowNs();
    Process.Write(std::string_view(&digit, 1));
    for (;;) {
      // The 2 s limit holds for each read, not for the whole echo. A timeout and the end of the
      // program both give -1.
      int n = Pump(2000, &chunk);
      // Taken before the scan and before the settling below, so neither is part of the latency. A
      // chunk without the glyph, such as one of cursor movements alone, leads to another read and
      // a later time.
      std::int64_t arrived = NowNs();
      if (n <= 0) return -1;
      if (Scanner.Feed(chunk, digit)) {
        // Whatever else the key causes is read now; otherwise it would be counted with the next
        // key or taken for its first output.
        Settle(kKeyQuietMs);
        return static_cast<double>(arrived - written) / 1000.0;
      }
    }
  }
};

// --- merko's screens (0-based rows and columns of the terminal) ---
constexpr int kStatusRow = 24;
const char* const kKeyLineEnd = "ESC:End";

// Number field (i, j) of the entry grid: window column 7j + 2, row i + 5 of the work window that
// starts at column 2, row 4.
int FieldRow(int i) { return i + 7; }
// Window and terminal positions convert by adding the window's start and taking off 2, since both
// of the former count from 1: i + 5 + 4 - 2 = i + 7 and 7j + 2 + 2 - 2 = 7j + 2. Field (1, 1) is
// at row 8, column 9; field (9, 10) at row 16, column 72.
int FieldColumn(int j) { return 7 * j + 2; }

bool StartMerko(Session& s, const std::string& directory, const char* binary = kMerko) {
  return s.Start({binary}, directory) && s.WaitForRow(kStatusRow, kKeyLineEnd);
}

// Expects the menu on the screen. Each step waits for the program's answer before the next key is
// sent, and the cursor on field (1, 1) shows that the grid takes digits. Callers that measure
// bytes call Count afterwards, or the drawing of the grid would go to the first digit.
bool OpenEntry(Session& s) {
  s.Process.Write(kF5);
  if (!s.WaitForRow(kStatusRow, "Wie viele")) return false;
  s.Process.Write(std::to_string(kVariables) + "\r");
  if (!s.WaitForCursor(FieldRow(1), FieldColumn(1))) return false;
  s.Settle(20);
  return true;
}

// The field the cursor goes to after field (i, j) is accepted: false after the last.
bool NextField(int& i, int& j) {
  // A row has one field more than there are variables, here 10: (1, 10) goes on to (2, 1). From
  // (9, 10) it goes to (10, 1), which is no field, and the result is false; the caller must set i
  // and j anew before using them again.
  if (++j > kVariables + 1) {
    j = 1;
    ++i;
  }
  return i <= kVariables;
}

// Accepts the number typed into field (i, j) and waits for the next field, or for the menu after
// the last; true when it came.
bool AcceptNumber(Session& s, int& i, int& j) {
  // i and j are moved on before the wait, so on return they name the next field, and a caller that
  // wants to know whether this was the last one must ask beforehand.
  s.Process.Write("\r");
  if (!NextField(i, j)) {
    bool back = s.WaitForRow(kStatusRow, kKeyLineEnd);
    s.Settle(20);
    return back;
  }
  bool moved = s.WaitForCursor(FieldRow(i), FieldColumn(j));
  s.Settle(kKeyQuietMs);
  return moved;
}

// Without --ignorercfiles the settings of whoever runs the benchmark could change nano's screen
// and its work per key.
bool StartNano(Session& s, const std::string& directory) {
  return s.Start({kNano, "--ignorercfiles", "typing.txt"}, directory) &&
         s.WaitForRow(kStatusRow, "Exit");
}

bool StartFloor(Session& s, const std::string& directory) {
  return s.Start({kEcho}, directory) && s.WaitFor([&] { return s.Mirror.RowContains(0, "ready"); });
}

void PrintHeader(const char* title, const char* method) {
  std::printf("\n%s\n  method: %s\n", title, method);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// --- 1 and 2: typing ---

struct ByteFigures {
  // The digit lists get one entry per typed digit, the number lists one per accepted number except
  // the last of a system. The redraw is measured once, so its figures are single values.
  std::vector<double> DigitBytes, DigitLean, DigitGlyphs, DigitCells;
  std::vector<double> NumberBytes, NumberLean, NumberGlyphs, NumberCells;
  double RedrawBytes = 0, RedrawLean = 0, RedrawGlyphs = 0, RedrawCells = 0;
  std::int64_t PeakKb = 0;
};

struct Typing {
  std::vector<double> Merko, Floor, Nano, Before;
  // CPU time of each program over the typing loop, per key (microseconds).
  double MerkoCpuUs = 0, FloorCpuUs = 0, NanoCpuUs = 0, BeforeCpuUs = 0;
  ByteFigures Bytes;
  bool Ok = true;
};

Typing RunTyping(int keys) {
  Typing result;
  ScratchDirectory dir("merko-bench-typing");
  ScratchDirectory otherDir("merko-bench-typing-other");
  Session merko, floor, nano, other;
  bool haveNano = HaveNano();
  bool haveOther = kBefore != nullptr && *kBefore != 0;
  if (!StartMerko(merko, dir.Path()) || !OpenEntry(merko) || !StartFloor(floor, dir.Path()) ||
      (haveNano && !StartNano(nano, dir.Path())) ||
      (haveOther && (!StartMerko(other, otherDir.Path(), kBefore) || !OpenEntry(other)))) {
    std::printf("  could not start the programs\n");
    result.Ok = false;
    return result;
  }
  merko.Count();
  ProcSample merkoBefore, floorBefore, nanoBefore, otherBefore;
  SampleProcess(merko.Process.Pid(), merkoBefore);
  SampleProcess(floor.Process.Pid(), floorBefore);
  if (haveNano) SampleProcess(nano.Process.Pid(), nanoBefore);
  if (haveOther) SampleProcess(other.Process.Pid(), otherBefore);
  int i = 1, j = 1, inField = 0, nanoColumn = 0;
  // The other build's field, which follows merko's.
  int otherI = 1, otherJ = 1;
  for (int k = 0; k < keys; ++k) {
    char digit = static_cast<char>('1' + k % 9);
    // The programs take turns key by key, so that whatever else the machine does falls on all,
    // and the first turn goes round, so that none always follows the harness's own work (the
    // pictures compared, a Return) while the others follow another program's quiet.
    std::size_t before = merko.Bytes;
    bool echoed = true;
    const std::function<void()> turns[] = {
        [&] {
          double t = merko.TimeEcho(digit);
          echoed = echoed && t >= 0;
          result.Merko.push_back(t);
          result.Bytes.DigitBytes.push_back(static_cast<double>(merko.Bytes - before));
        },
        [&] { result.Floor.push_back(floor.TimeEcho(digit)); },
        [&] {
          if (haveNano) result.Nano.push_back(nano.TimeEcho(digit));
        },
        [&] {
          if (!haveOther) return;
          double t = other.TimeEcho(digit);
          echoed = echoed && t >= 0;
          result.Before.push_back(t);
        },
    };
    constexpr int kTurns = static_cast<int>(std::size(turns));
    for (int turn = 0; turn < kTurns; ++turn) turns[(k + turn) % kTurns]();
    if (!echoed) {
      std::printf("  merko did not echo key %d\n", k);
      result.Ok = false;
      return result;
    }
    PictureChange change = merko.Count();
    result.Bytes.DigitLean.push_back(static_cast<double>(change.LeanBytes));
    result.Bytes.DigitGlyphs.push_back(static_cast<double>(change.GlyphBytes));
    result.Bytes.DigitCells.push_back(change.Cells);

    if (++inField == kDigitsPerNumber) {
      inField = 0;
      if (haveOther) {
        bool lastOther = otherI == kVariables && otherJ == kVariables + 1;
        if (!AcceptNumber(other, otherI, otherJ) || (lastOther && !OpenEntry(other))) {
          std::printf("  the other build did not take its number\n");
          result.Ok = false;
          return result;
        }
        if (lastOther) otherI = otherJ = 1;
      }
      before = merko.Bytes;
      bool last = i == kVariables && j == kVariables + 1;
      if (!AcceptNumber(merko, i, j)) {
        std::printf("  merko did not take the number of field (%d, %d)\n", i, j);
        result.Ok = false;
        return result;
      }
      change = merko.Count();
      // The last number of a system ends the entry: its bytes are the menu's, not the field's.
      if (!last) {
        result.Bytes.NumberBytes.push_back(static_cast<double>(merko.Bytes - before));
        result.Bytes.NumberLean.push_back(static_cast<double>(change.LeanBytes));
        result.Bytes.NumberGlyphs.push_back(static_cast<double>(change.GlyphBytes));
        result.Bytes.NumberCells.push_back(change.Cells);
      } else {
        i = j = 1;
        if (!OpenEntry(merko)) {
          result.Ok = false;
          return result;
        }
        merko.Count();
      }
    }
    if (haveNano && ++nanoColumn == kNanoLineLength) {
      nanoColumn = 0;
      nano.Process.Write("\r");
      nano.Settle(5);
    }
  }
  auto cpuPerKey = [keys](pid_t pid, const ProcSample& before) {
    ProcSample after;
    if (!SampleProcess(pid, after)) return 0.0;
    return static_cast<double>(after.CpuNs - before.CpuNs) / 1000.0 / keys;
  };
  // Merko's share includes its Returns and the entries' starts, nano's its Returns.
  result.MerkoCpuUs = cpuPerKey(merko.Process.Pid(), merkoBefore);
  result.FloorCpuUs = cpuPerKey(floor.Process.Pid(), floorBefore);
  if (haveNano) result.NanoCpuUs = cpuPerKey(nano.Process.Pid(), nanoBefore);
  if (haveOther) result.BeforeCpuUs = cpuPerKey(other.Process.Pid(), otherBefore);
  // The system is completed with ones, so that F7 has a whole 9 x 9 system to show.
  while (true) {
    bool last = i == kVariables && j == kVariables + 1;
    merko.Process.Write("1");
    merko.Settle(kKeyQuietMs);
    if (!AcceptNumber(merko, i, j)) {
      result.Ok = false;
      return result;
    }
    if (last) break;
  }
  merko.Process.Write(kF1);
  merko.WaitForRow(4, "MERKO - Algorithmus");
  merko.Settle(50);
  merko.Count();
  std::size_t before = merko.Bytes;
  merko.Process.Write(kF7);
  merko.WaitForRow(FieldRow(kVariables), "1.00");
  merko.Settle(50);
  PictureChange redraw = merko.Count();
  result.Bytes.RedrawBytes = static_cast<double>(merko.Bytes - before);
  result.Bytes.RedrawLean = static_cast<double>(redraw.LeanBytes);
  result.Bytes.RedrawGlyphs = static_cast<double>(redraw.GlyphBytes);
  result.Bytes.RedrawCells = redraw.Cells;
  ProcSample sample;
  if (SampleProcess(merko.Process.Pid(), sample)) result.Bytes.PeakKb = sample.PeakKb;
  return result;
}

void PrintLatency(const Typing& t, int keys) {
  PrintHeader("1. Key-to-screen latency through a pseudo-terminal",
              "one digit written to the pty master, the clock stopped when the read that brings "
              "its glyph back returns (escape sequences passed over); the programs take turns "
              "key by key; merko types into the number fields of a 9-variable entry (F5, 9, "
              "Return), four digits and Return per field");
  std::printf("  %d digits each\n", keys);
  std::printf("  %-22s %12s %12s %14s %14s %14s\n", "program", "median", "p99", "median/floor",
              "p99/floor", "CPU per key");
  double floorMedian = Percentile(t.Floor, 0.5), floorP99 = Percentile(t.Floor, 0.99);
  auto line = [&](const char* name, const std::vector<double>& v, double cpu) {
    if (v.empty()) {
      std::printf("  %-22s %12s\n", name, "(not installed)");
      return;
    }
    double median = Percentile(v, 0.5), p99 = Percentile(v, 0.99);
    std::printf("  %-22s %9.1f us %9.1f us %14.2f %14.2f %11.1f us\n", name, median, p99,
                median / floorMedian, p99 / floorP99, cpu);
  };
  line("echo program (floor)", t.Floor, t.FloorCpuUs);
  line("merko", t.Merko, t.MerkoCpuUs);
  line("nano", t.Nano, t.NanoCpuUs);
  double median = Percentile(t.Merko, 0.5), p99 = Percentile(t.Merko, 0.99);
  if (!t.Before.empty()) {
    line("merko, the other build", t.Before, t.BeforeCpuUs);
    std::printf("  merko / the other build (MERKO_BENCH_BEFORE=%s): median %.2f\n", kBefore,
                median / Percentile(t.Before, 0.5));
  }
  if (t.Nano.empty()) {
    std::printf("  target: median at or below nano's: (nano not installed); p99 under 1 ms: %s\n",
                Verdict(p99 < 1000));
    return;
  }
  double nanoMedian = Percentile(t.Nano, 0.5);
  std::printf("  target: median at or below nano's: %s (%.2f); p99 under 1 ms: %s\n",
              Verdict(median <= nanoMedian), median / nanoMedian, Verdict(p99 < 1000));
}

void PrintBytes(const ByteFigures& b) {
  PrintHeader("2. Bytes sent to the terminal",
              "every byte merko writes from the key until its output has been quiet for 2 ms; "
              "reference: the changed cells alone, found by comparing the terminal's picture "
              "(libvterm) before and after, encoded as lean as can be: each changed glyph, a "
              "cursor address only where the cell is not where the cursor stands, only the "
              "colour changes, the encoder's colours carried from one picture to the next");
  std::printf("  %-26s %9s %9s %10s %10s %8s\n", "event", "bytes", "cells", "glyph B", "lean B",
              "ratio");
  auto line = [](const char* name, double bytes, double cells, double glyphs, double lean) {
    std::printf("  %-26s %9.1f %9.1f %10.1f %10.1f %8.2f\n", name, bytes, cells, glyphs, lean,
                lean > 0 ? bytes / lean : 0);
  };
  line("per typed digit (mean)", Mean(b.DigitBytes), Mean(b.DigitCells), Mean(b.DigitGlyphs),
       Mean(b.DigitLean));
  line("per accepted number (mean)", Mean(b.NumberBytes), Mean(b.NumberCells), Mean(b.NumberGlyphs),
       Mean(b.NumberLean));
  line("F7 redraw of 9x9 (after F1)", b.RedrawBytes, b.RedrawCells, b.RedrawGlyphs, b.RedrawLean);
  // Applied to the means, this is total bytes over total lean bytes, not the mean of the single
  // ratios, so one odd key weighs little. 30 bytes against 20 lean ones give 1.5, which still
  // meets the target.
  auto ratio = [](double bytes, double lean) { return lean > 0 ? bytes / lean : 0; };
  std::printf("  target: at most 1.5x the lean count: digit %s, number %s, redraw %s\n",
              Verdict(ratio(Mean(b.DigitBytes), Mean(b.DigitLean)) <= 1.5),
              Verdict(ratio(Mean(b.NumberBytes), Mean(b.NumberLean)) <= 1.5),
              Verdict(ratio(b.RedrawBytes, b.RedrawLean) <= 1.5));
}

// --- 3: waiting ---

struct Cost {
  double CpuMs = 0;
  std::int64_t Wakeups = 0;
  // Involuntary switches are kept apart from the wake-ups: a process pushed off the processor had
  // not gone to sleep, and how often that happens depends on the machine's other load.
  std::int64_t Preempted = 0;
};

Cost Between(const ProcSample& a, const ProcSample& b) {
  // The samples hold running totals, so a must be the earlier one.
  return {static_cast<double>(b.CpuNs - a.CpuNs) / 1e6, b.Voluntary - a.Voluntary,
          b.Involuntary - a.Involuntary};
}

// Reads whatever the sessions write for `seconds`, without writing anything.
void Idle(std::vector<Session*> sessions, int seconds) {
  std::int64_t end = NowNs() + static_cast<std::int64_t>(seconds) * 1000000000;
  std::vector<pollfd> fds;
  fds.reserve(sessions.size());
  // fds[k] belongs to sessions[k]; the loop below relies on the same order in both.
  for (Session* s : sessions) fds.push_back({s->Process.Master(), POLLIN, 0});
  for (;;) {
    auto left = static_cast<int>((end - NowNs()) / 1000000);
    if (left <= 0) break;
    // On a timeout or an interrupted poll the clock decides whether the window is over.
    if (poll(fds.data(), fds.size(), left) <= 0) continue;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      // The output has to be taken away, since a pseudo-terminal's buffer is finite and a program
      // writing into a full one would block. A timeout of 0 keeps one session from holding up the
      // others.
      if ((fds[k].revents & POLLIN) != 0) sessions[k]->Pump(0);
    }
  }
}

void RunWaiting(int seconds) {
  PrintHeader("3. Cost while waiting",
              "CPU time (schedstat) and wake-ups (voluntary context switches: each time the "
              "process went to sleep) over the window, read from /proc; at the menu nothing is "
              "typed; in the message window 'R' is typed at the menu without a system and again "
              "as soon as its message (\"Bitte zuerst eine Matrix eingeben !\", 1.5 s) has gone");
  ScratchDirectory dir("merko-bench-idle");
  Session merko, floor, nano;
  bool haveNano = HaveNano();
  if (!StartMerko(merko, dir.Path()) || !StartFloor(floor, dir.Path()) ||
      (haveNano && !StartNano(nano, dir.Path()))) {
    std::printf("  could not start the programs\n");
    return;
  }
  // The order matters: names[] below follows it, and first[0] and second[0] are later read as
  // merko's. Nano comes last, so leaving it out shifts nothing.
  std::vector<Session*> all = {&merko, &floor};
  if (haveNano) all.push_back(&nano);
  // Late output of the start-up must be over before the first samples, or its wake-ups would count
  // as waiting.
  for (Session* s : all) s->Settle(300);
  std::vector<ProcSample> first(all.size()), second(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) SampleProcess(all[k]->Process.Pid(), first[k]);
  Idle(all, seconds);
  for (std::size_t k = 0; k < all.size(); ++k) SampleProcess(all[k]->Process.Pid(), second[k]);

  std::printf("  %d s window\n", seconds);
  std::printf("  %-34s %10s %10s %10s\n", "program, state", "CPU ms", "wake-ups", "preempted");
  const char* names[] = {"merko at the menu", "echo program, blocked (floor)",
                         "nano, editing screen"};
  for (std::size_t k = 0; k < all.size(); ++k) {
    Cost c = Between(first[k], second[k]);
    std::printf("  %-34s %10.3f %10lld %10lld\n", names[k], c.CpuMs,
                static_cast<long long>(c.Wakeups), static_cast<long long>(c.Preempted));
  }
  Cost menu = Between(first[0], second[0]);

  // A fresh sample opens the second window, so the printing in between does not belong to either.
  ProcSample a, b;
  SampleProcess(merko.Process.Pid(), a);
  std::int64_t end = NowNs() + static_cast<std::int64_t>(seconds) * 1000000000;
  int messages = 0;
  // The clock is checked only between messages, so the last one runs to its end. With 10 s and
  // about 1.5 s per message, seven are started, the last at about 9 s, and the window closes near
  // 10.5 s; the floor is then 14 wake-ups.
  while (NowNs() < end) {
    merko.Process.Write("r");
    // The message and the key line share a row. Waiting for the message first is essential: the
    // old key line still stands when R is sent, and a wait for it alone would succeed at once.
    if (!merko.WaitForRow(kStatusRow, "Bitte zuerst") ||
        !merko.WaitForRow(kStatusRow, kKeyLineEnd)) {
      std::printf("  the message did not come and go\n");
      return;
    }
    ++messages;
  }
  // Gives the program time to go back to sleep, so that the last wait for a key is in the second
  // sample.
  merko.Settle(50);
  SampleProcess(merko.Process.Pid(), b);
  Cost m = Between(a, b);
  // Each message needs the sleep of its own timer and the wait for the next key: two.
  std::int64_t floorWakeups = 2 * static_cast<std::int64_t>(messages);
  std::printf(
      "  %-34s %10.3f %10lld %10lld   (%d messages; floor %lld wake-ups: the timer and "
      "the next key, per message)\n",
      "merko, messages back to back", m.CpuMs, static_cast<long long>(m.Wakeups),
      static_cast<long long>(m.Preempted), messages, static_cast<long long>(floorWakeups));
  std::printf(
      "  per message: %.3f ms CPU, %.2f wake-ups (floor 2, ratio %.2f)\n",
      messages > 0 ? m.CpuMs / messages : 0,
      messages > 0 ? static_cast<double>(m.Wakeups) / messages : 0,
      floorWakeups > 0 ? static_cast<double>(m.Wakeups) / static_cast<double>(floorWakeups) : 0);
  std::printf("  target: no wake-up at the menu: %s; none beyond the message's timer: %s\n",
              Verdict(menu.Wakeups == 0), Verdict(m.Wakeups <= floorWakeups));
}

// --- 4: start-up ---

// A program whose first frame is timed: how it is started and what its finished frame shows.
struct StartedProgram {
  std::string Name;
  std::vector<std::string> Argv;
  std::function<bool(const TerminalMirror&)> FrameStands;
  std::vector<double> Times, Peaks;
};

bool MerkoFrameStands(const TerminalMirror& m) {
  return m.RowContains(0, "\u2554") && m.RowContains(kStatusRow, kKeyLineEnd);
}

// The program of the Debian package (GMP and the C++ runtime shared, the system's build flags):
// MERKO_BENCH_PACKAGE, or the installed /usr/bin/merko when there is one.
std::string PackagedMerko() {
  const char* setting = std::getenv("MERKO_BENCH_PACKAGE");
  if (setting != nullptr && *setting != 0) return setting;
  return access("/usr/bin/merko", X_OK) == 0 ? "/usr/bin/merko" : "";
}

// Starts the program in a fresh directory and takes its time to the first frame and its peak.
bool TimeStart(StartedProgram& program) {
  ScratchDirectory dir("merko-bench-start");
  Session s;
  if (!s.Process.Start(program.Argv, dir.Path())) return false;
  bool done = s.WaitFor([&] { return program.FrameStands(s.Mirror); });
  std::int64_t at = NowNs();
  if (!done) return false;
  program.Times.push_back(static_cast<double>(at - s.Process.StartNs()) / 1e6);
  s.Settle(20);
  ProcSample p;
  if (SampleProcess(s.Process.Pid(), p)) program.Peaks.push_back(static_cast<double>(p.PeakKb));
  return true;
}

void RunStartup(int starts, int keys, std::int64_t workingPeakKb) {
  PrintHeader("4. Start-up to the first complete frame, and peak memory",
              "time from forkpty to the read that completes the first frame (merko: the frame's "
              "corner and the key line's \"ESC:End\"; nano: its title and the \"Exit\" of its "
              "shortcut lines); median of the runs, the programs taking turns; peak memory is "
              "VmHWM from /proc once the frame stands");
  std::vector<StartedProgram> programs;
  programs.push_back({"merko", {kMerko}, MerkoFrameStands, {}, {}});
  std::string packaged = PackagedMerko();
  if (!packaged.empty()) programs.push_back({"package", {packaged}, MerkoFrameStands, {}, {}});
  bool haveNano = HaveNano();
  if (haveNano) {
    programs.push_back({"nano",
                        {kNano, "--ignorercfiles", "start.txt"},
                        [](const TerminalMirror& m) {
                          return m.RowContains(0, "GNU nano") && m.RowContains(kStatusRow, "Exit");
                        },
                        {},
                        {}});
  }
  bool ok = true;
  for (int run = 0; run < starts && ok; ++run) {
    for (StartedProgram& program : programs) ok = ok && TimeStart(program);
  }
  std::printf("  %d start-ups each\n", starts);
  std::printf("  merko:   %s\n", kMerko);
  if (!packaged.empty()) {
    std::printf("  package: %s\n", packaged.c_str());
  } else {
    std::printf("  package: none (set MERKO_BENCH_PACKAGE, or install the package of make deb)\n");
  }
  std::printf("  %-10s %14s %14s\n", "program", "first frame", "peak memory");
  for (const StartedProgram& program : programs) {
    std::printf("  %-10s %11.2f ms %11.0f kB\n", program.Name.c_str(),
                Percentile(program.Times, 0.5), Percentile(program.Peaks, 0.5));
  }
  if (haveNano) {
    const StartedProgram& nano = programs.back();
    double nt = Percentile(nano.Times, 0.5), np = Percentile(nano.Peaks, 0.5);
    for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
      std::printf("  %s/nano: start-up %.2f, peak memory %.2f\n", programs[i].Name.c_str(),
                  Percentile(programs[i].Times, 0.5) / nt, Percentile(programs[i].Peaks, 0.5) / np);
    }
  } else {
    std::printf("  nano is not installed (make bench installs it)\n");
  }
  if (workingPeakKb > 0) {
    std::printf("  merko's peak after the typing run (%d digits, F1, F7): %lld kB\n", keys,
                static_cast<long long>(workingPeakKb));
  }
}

}  // namespace
}  // namespace merko::bench

int main() {
  using namespace merko::bench;
  int keys = Setting("MERKO_BENCH_KEYS", 2000);
  int seconds = Setting("MERKO_BENCH_IDLE_SECONDS", 10);
  int starts = Setting("MERKO_BENCH_STARTS", 20);
  std::printf("machine: %s\n", MachineLine().c_str());
  Typing typing = RunTyping(keys);
  // A failed typing run costs only sections 1 and 2; the waiting and start-up sections start their
  // own programs and still run. A missed target shows in the text alone, as the exit status is 0
  // either way.
  if (typing.Ok) {
    PrintLatency(typing, keys);
    PrintBytes(typing.Bytes);
  }
  RunWaiting(seconds);
  RunStartup(starts, keys, typing.Bytes.PeakKb);
  std::fflush(stdout);
  return 0;
}
