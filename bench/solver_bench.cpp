// The solver's cost for the largest system: Eliminate + BackSubstitute for n = 9, where every
// stored value is rounded to six bytes, against the same elimination and back substitution in
// plain double. A third run in long double without rounding splits the difference into the cost
// of extended precision and the cost of the rounding rule.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/silent_terminal.h"
#include "numeric/matrix.h"
#include "numeric/real6.h"
#include "solver/back_substitute.h"
#include "solver/eliminate.h"
#include "solver/exact_check.h"
#include "solver/report_settings.h"
#include "solver/solve.h"

namespace merko::bench {
namespace {

constexpr int kN = 9;

// A regular 9 x 9 system with a zero in the first pivot, so that one row exchange happens.
template <typename T>
std::array<std::array<T, kMatrixColumns>, kMatrixRows> SampleSystem() {
  std::array<std::array<T, kMatrixColumns>, kMatrixRows> a{};
  for (int i = 1; i <= kN; ++i) {
    for (int j = 1; j <= kN; ++j) {
      a[i][j] = static_cast<T>((i * j * 7 + i + 3 * j) % 19 - 9) + (i == j ? 20 : 0);
    }
    a[i][kN + 1] = static_cast<T>(i % 5 + 1) / 4;
  }
  a[1][1] = 0;
  return a;
}

Matrix SampleMatrix() {
  auto values = SampleSystem<Extended>();
  Matrix m{};
  for (int i = 0; i < kMatrixRows; ++i) {
    for (int j = 0; j < kMatrixColumns; ++j) m[i][j] = ToReal6(values[i][j]);
  }
  return m;
}

void BmReal6(benchmark::State& state) {
  SilentTerminal terminal;
  Console console(terminal);
  ReportSettings settings{console.Screen(), OutputKind::Screen, false};
  const Matrix system = SampleMatrix();
  Vector x{};
  Matrix basis{};
  for (auto _ : state) {
    Matrix work = system;
    bool ok = Eliminate(console, settings, work, kN) && BackSubstitute(work, kN, x, basis);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(x);
  }
}

// The same steps as the program's, in T: exchange while the pivot is zero, clear the column
// below, pass over a column without pivot; then the zero rows counted and, for one solution,
// back substitution.
template <typename T>
bool SolvePlain(std::array<std::array<T, kMatrixColumns>, kMatrixRows>& a,
                std::array<T, kMatrixRows>& x) {
  int r = 1;
  for (int p = 1; p <= kN && r < kN; ++p) {
    int q = r;
    bool hasPivot = true;
    while (a[r][p] == 0) {
      if (++q > kN) {
        hasPivot = false;
        break;
      }
      std::swap(a[r], a[q]);
    }
    if (!hasPivot) continue;
    for (int s = r + 1; s <= kN; ++s) {
      T factor = -a[s][p] / a[r][p];
      a[s][p] = 0;
      for (int m = p + 1; m <= kN + 1; ++m) a[s][m] = a[s][m] + factor * a[r][m];
    }
    ++r;
  }
  for (int i = 1; i <= kN; ++i) {
    bool allZero = true;
    for (int j = 1; j <= kN && allZero; ++j) allZero = a[i][j] == 0;
    if (allZero) return false;
  }
  x[kN] = a[kN][kN + 1] / a[kN][kN];
  for (int s = kN - 1; s >= 1; --s) {
    T sum = 0;
    for (int j = s + 1; j <= kN; ++j) sum = sum + a[s][j] * x[j];
    x[s] = (a[s][kN + 1] - sum) / a[s][s];
  }
  return true;
}

template <typename T>
void BmPlain(benchmark::State& state) {
  const auto system = SampleSystem<T>();
  std::array<T, kMatrixRows> x{};
  for (auto _ : state) {
    auto work = system;
    benchmark::DoNotOptimize(work);
    bool ok = SolvePlain(work, x);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(x);
  }
}

// The exact check behind every report, on the system as entered. The wide system is the sample
// with its equations and unknowns scaled by powers of ten from 10^-15 to 10^15 and 12
// significant digits in every value: its values spread from 10^-30 to 10^30, and the integers
// of the fraction-free elimination grow as large as a typed system makes them.
Matrix WideMatrix() {
  Matrix m = SampleMatrix();
  for (int i = 1; i <= kN; ++i) {
    for (int j = 1; j <= kN + 1; ++j) {
      const int power = (i * 7 % 31 - 15) + (j <= kN ? j * 11 % 31 - 15 : 0);
      const Extended digits = 1 + static_cast<Extended>((i * 131 + j * 977) % 1000003) / 1000003;
      m[i][j] = ToReal6(m[i][j].Value() * digits * std::pow(10.0L, power));
    }
  }
  return m;
}

// The whole check as the solve command runs it: the exact solve and the comparison with the
// six-byte result, which stands for these systems.
void BmExact(benchmark::State& state, const Matrix& system) {
  SilentTerminal terminal;
  Console console(terminal);
  ReportSettings settings{console.Screen(), OutputKind::Screen, false};
  const SolveResult solved = SolveSystem(console, settings, system, kN);
  if (solved.SixByteOverflowed) {
    state.SkipWithError("the six-byte solve overflowed");
    return;
  }
  for (auto _ : state) {
    const ExactOutcome check = CheckExactly(system, kN, solved.SixByte);
    benchmark::DoNotOptimize(check);
  }
}

BENCHMARK(BmReal6)->Name("Eliminate+BackSubstitute/n=9/six-byte rounding");
BENCHMARK(BmPlain<double>)->Name("same steps/n=9/plain double");
BENCHMARK(BmPlain<long double>)->Name("same steps/n=9/long double, no rounding");
BENCHMARK_CAPTURE(BmExact, small, SampleMatrix())->Name("exact check/n=9/small integers");
BENCHMARK_CAPTURE(BmExact, wide, WideMatrix())
    ->Name("exact check/n=9/values 1e-30..1e30, 12 digits");

// Keeps each benchmark's time per run so that the ratios can be printed after the table.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) Times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, double> Times;
};

}  // namespace
}  // namespace merko::bench

int main(int argc, char** argv) {
  std::printf(
      "\n6. The solver\n"
      "  method: Google Benchmark, CPU time per solve of one regular 9 x 9 system (one row "
      "exchange) from a fresh copy; the program's Eliminate (no trace, screen output) and "
      "BackSubstitute, every stored value rounded to six bytes, against the same steps in "
      "plain double and in long double without rounding; and the exact solve that checks "
      "every report (decimal reading of each entry, fraction-free elimination, exact back "
      "substitution), for the same system and for one with values from 10^-30 to 10^30\n");
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  merko::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Times;
  auto find = [&](const char* prefix) {
    for (const auto& [name, time] : t) {
      if (name.rfind(prefix, 0) == 0) return time;
    }
    return 0.0;
  };
  double real6 = find("Eliminate+BackSubstitute");
  double plain = find("same steps/n=9/plain double");
  double extended = find("same steps/n=9/long double");
  if (plain > 0 && extended > 0) {
    std::printf(
        "  six-byte rounding / plain double: %.2f; long double / plain double: %.2f; "
        "six-byte rounding / long double: %.2f\n",
        real6 / plain, extended / plain, real6 / extended);
  }
  benchmark::Shutdown();
  return 0;
}
