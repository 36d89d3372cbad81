// How often the solver's answer is wrong, against exact rational arithmetic, over families of
// systems as people type them, after the program's own exact check; how often that check had to
// show the exact result; and how well the note on ill-conditioned systems matches the six-byte
// solutions that are off. Beside the program's rule, as a reference kept here only, the
// elimination that exchanges rows for an exactly zero pivot alone, stores every remainder and
// has no exact check.

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/silent_terminal.h"
#include "numeric/matrix.h"
#include "numeric/real6_math.h"
#include "solver/back_substitute.h"
#include "solver/classify.h"
#include "solver/condition.h"
#include "solver/exact_check.h"
#include "solver/report_settings.h"
#include "solver/solution.h"
#include "solver/solve.h"
#include "tests/solver/exact_fraction.h"
#include "tests/solver/system_families.h"

namespace merko::bench {
namespace {

using testing::Family;

// The elimination without the two zero rules: a row is exchanged only for a pivot of exactly 0,
// and every updated entry is stored as rounded, remainders included.
bool EliminateExactZero(Matrix& a, int n) {
  RoundingStore store;
  int r = 1;
  for (int p = 1; p <= n && r < n; ++p) {
    int q = r;
    bool hasPivot = true;
    while (a[r][p].IsZero()) {
      if (++q > n) {
        hasPivot = false;
        break;
      }
      std::swap(a[r], a[q]);
    }
    if (!hasPivot) continue;
    for (int s = r + 1; s <= n; ++s) {
      Real6 factor{};
      if (!store.Assign(factor, -a[s][p].Value() / a[r][p].Value())) return false;
      a[s][p] = Real6{};
      for (int m = p + 1; m <= n + 1; ++m) {
        if (!store.Assign(a[s][m], a[s][m].Value() + factor.Value() * a[r][m].Value())) {
          return false;
        }
      }
    }
    ++r;
  }
  return true;
}

struct Tally {
  int Systems = 0;
  int Stopped = 0;         // a value beyond the six-byte range: no answer
  int StoppedInRange = 0;  // no answer, though six bytes hold every value of the exact one
  int Settled = 0;         // the six-byte solve went beyond the range, the exact one was shown
  int WrongVerdict = 0;    // unsolvable, one solution or a solution set where exactly it is not
  int Off = 0;             // a vector of the answer off by more than 10^-6 relative
  int NoteRight = 0;       // the note, on a solution that is off or should not be one
  int NoteFalse = 0;       // the note on a good solution
  int NoteMissed = 0;      // a bad single solution without the note
  int ExactShown = 0;      // the exact result took the place of the six-byte one

  void Add(const Tally& t) {
    Systems += t.Systems;
    Stopped += t.Stopped;
    StoppedInRange += t.StoppedInRange;
    Settled += t.Settled;
    WrongVerdict += t.WrongVerdict;
    Off += t.Off;
    NoteRight += t.NoteRight;
    NoteFalse += t.NoteFalse;
    NoteMissed += t.NoteMissed;
    ExactShown += t.ExactShown;
  }
};

// The exact check's own tolerance: "off" as the check means it.
testing::Fraction Tolerance() { return testing::Fraction(1) / testing::Fraction(kAgreementScale); }

// Wrong and off, against the exact solution set.
void JudgeAnswer(const Solution& answer, const testing::ExactSolution& exact, Tally& t) {
  const testing::Accuracy a =
      testing::Judge(answer.FreeCount, answer.X, answer.Basis, exact, Tolerance());
  t.WrongVerdict += a.WrongVerdict ? 1 : 0;
  t.Off += a.Off ? 1 : 0;
}

// No answer: right when the exact one lies beyond the six-byte range, wrong otherwise.
void Stop(const testing::ExactSolution& exact, Tally& t) {
  ++t.Stopped;
  t.StoppedInRange += testing::WithinSixBytes(exact) ? 1 : 0;
}

// One solve of `entered` as the program solves it, judged.
void Solve(Console& console, const Matrix& entered, int n, const testing::ExactSolution& exact,
           Tally& t) {
  ++t.Systems;
  const auto size = static_cast<std::int16_t>(n);
  const ReportSettings quiet{console.Screen(), OutputKind::Screen, false};
  const SolveResult result = SolveSystem(console, quiet, entered, size);
  if (result.SixByteOverflowed) {
    if (result.Overflowed()) {
      Stop(exact, t);
      return;
    }
    // Settled exactly: there is no six-byte result for the note to speak of.
    ++t.Settled;
    JudgeAnswer(result.Reported(), exact, t);
    return;
  }
  // The note is judged on the six-byte result, which it speaks of.
  const Solution& sixByte = result.SixByte;
  const int k = sixByte.FreeCount;
  const bool note = k == 0 && IsIllConditioned(entered, size);
  const testing::Accuracy a = testing::Judge(k, sixByte.X, sixByte.Basis, exact, Tolerance());
  const bool bad = k == 0 && (a.Off || a.WrongVerdict);
  t.NoteRight += note && bad ? 1 : 0;
  t.NoteFalse += note && !bad ? 1 : 0;
  t.NoteMissed += bad && !note ? 1 : 0;
  if (result.Overflowed()) {
    Stop(exact, t);
    return;
  }
  t.ExactShown += result.ShowsExact() ? 1 : 0;
  JudgeAnswer(result.Reported(), exact, t);
}

// The reference: no note and no exact check.
void SolveReference(const Matrix& entered, int n, const testing::ExactSolution& exact, Tally& t) {
  ++t.Systems;
  const auto size = static_cast<std::int16_t>(n);
  Matrix m = entered;
  Solution answer;
  if (!EliminateExactZero(m, n) || !BackSubstitute(m, size, answer.X, answer.Basis)) {
    Stop(exact, t);
    return;
  }
  answer.FreeCount = CountFreeVariables(m, size);
  JudgeAnswer(answer, exact, t);
}

std::string Rate(int count, int of) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", of == 0 ? 0.0 : 100.0 * count / of);
  return text;
}

void PrintRow(const char* family, const char* n, const Tally& p, const Tally& s) {
  std::printf(
      "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", family, n,
      Rate(p.WrongVerdict + p.StoppedInRange, p.Systems).c_str(), Rate(p.Off, p.Systems).c_str(),
      Rate(p.ExactShown, p.Systems).c_str(), Rate(p.Settled, p.Systems).c_str(),
      Rate(p.StoppedInRange, p.Systems).c_str(), Rate(p.NoteRight, p.Systems).c_str(),
      Rate(p.NoteFalse, p.Systems).c_str(), Rate(p.NoteMissed, p.Systems).c_str(),
      Rate(s.WrongVerdict + s.StoppedInRange, s.Systems).c_str(), Rate(s.Off, s.Systems).c_str());
}

}  // namespace
}  // namespace merko::bench

int main() {
  using namespace merko;
  using namespace merko::bench;
  int perSize = 300;
  if (const char* env = std::getenv("MERKO_BENCH_ACCURACY_SYSTEMS")) perSize = std::atoi(env);
  std::printf(
      "\n7. Accuracy\n"
      "  method: %d systems for each family and n = 3, 5, 9 (fixed seeds), typed as decimals "
      "and stored as the entry field stores them; the answer against exact rational arithmetic "
      "on the typed decimals. Wrong: the verdict reported differs (or the solve stopped at the "
      "six-byte range though six bytes hold the exact result). Off: a reported solution vector, "
      "particular solution or direction is off by more than 10^-6 of the exact one's largest "
      "component. Wrong and off count after the exact check; exact shown: the check found the "
      "six-byte result wrong or off and reported the exact one; overflow settled: the six-byte "
      "solve went beyond the range and the exact result was reported; overflow in range: the "
      "solve stopped at the range though six bytes hold every value of the exact result. Notes, "
      "on the six-byte result: right (a single solution that is off or wrong), false (a good "
      "one), missed (a bad single solution without the note). Reference: the elimination that "
      "exchanges only exactly zero pivots and keeps every remainder (no note, no exact "
      "check).\n\n",
      perSize);
  std::printf(
      "| family | n | wrong | off | exact result shown | overflow settled exactly | "
      "overflow, exact result within range | note right | note false | note missed | "
      "reference wrong | reference off |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  SilentTerminal terminal;
  Console console(terminal);
  Tally allProgram;
  Tally allSeed;
  std::vector<Family> families(std::begin(testing::kFamilies), std::end(testing::kFamilies));
  families.push_back(Family::RangeEnds);
  for (Family family : families) {
    std::mt19937_64 rng(1000 + static_cast<unsigned>(family));
    Tally familyProgram;
    Tally familySeed;
    for (int n : {3, 5, 9}) {
      Tally program;
      Tally seed;
      for (int i = 0; i < perSize; ++i) {
        const testing::DecimalSystem typed = testing::MakeSystem(family, n, rng);
        const testing::ExactSolution exact = testing::SolveExactly(testing::ExactRows(typed), n);
        const Matrix entered = testing::Entered(typed);
        Solve(console, entered, n, exact, program);
        SolveReference(entered, n, exact, seed);
      }
      PrintRow(testing::FamilyName(family), std::to_string(n).c_str(), program, seed);
      familyProgram.Add(program);
      familySeed.Add(seed);
    }
    PrintRow(testing::FamilyName(family), "all", familyProgram, familySeed);
    allProgram.Add(familyProgram);
    allSeed.Add(familySeed);
    std::fflush(stdout);
  }
  PrintRow("every family", "all", allProgram, allSeed);
  return 0;
}
