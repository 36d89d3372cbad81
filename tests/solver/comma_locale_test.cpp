// The numbers under a locale whose decimal point is a comma, as the screen program runs when the
// user's locale is German: the shortest decimal and the exact check that reads the entered values
// through it give what they give under "C".

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp, setenv, unsetenv

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "numeric/parse_real.h"
#include "numeric/shortest_decimal.h"
#include "solver/exact_check.h"
#include "support/random_real6.h"

namespace merko {
namespace {

// The entered value of a typed text, as the entry field stores it.
Real6 Entered(const char* text) {
  Real6 value;
  EXPECT_TRUE(StoreReal(ParseReal(text).Value, value)) << text;
  return value;
}

// n equations of decimals that no six-byte value holds exactly; the exact check reads them as
// the decimals typed, whose solution is the one of the last column.
struct TypedSystem {
  std::vector<std::vector<const char*>> Rows;
  std::vector<long double> Solution;
};

const std::vector<TypedSystem>& Systems() {
  static const std::vector<TypedSystem> systems = {
      {{{"0.1", "0.3"}}, {3}},
      {{{"0.1", "0.2", "0.5"}, {"0.3", "-0.7", "0.2"}}, {3, 1}},
      {{{"1.1", "0", "0", "2.2"}, {"0", "0.7", "0", "-0.21"}, {"0", "0", "0.013", "0.0039"}},
       {2, -0.3L, 0.3L}},
  };
  return systems;
}

struct Checked {
  ExactCheck Outcome;
  std::int16_t FreeCount;
  Vector X;
  friend bool operator==(const Checked&, const Checked&) = default;
};

// The exact check given a six-byte result that said "unsolvable": the exact one replaces it.
Checked CheckedExactly(const TypedSystem& system) {
  const auto n = static_cast<std::int16_t>(system.Rows.size());
  Matrix entered{};
  for (std::size_t i = 0; i < system.Rows.size(); ++i) {
    for (std::size_t j = 0; j < system.Rows[i].size(); ++j) {
      entered[i + 1][j + 1] = Entered(system.Rows[i][j]);
    }
  }
  Solution saidUnsolvable;
  saidUnsolvable.FreeCount = -1;
  const ExactOutcome outcome = CheckExactly(entered, n, saidUnsolvable);
  const Solution& reported =
      outcome.Check == ExactCheck::Stands ? saidUnsolvable : outcome.Replacement;
  return {outcome.Check, reported.FreeCount, reported.X};
}

std::vector<Real6> SampleValues() {
  std::vector<Real6> values = {Entered("0.1"), Entered("-2.5"), Entered("1E-7"), Entered("1.7E38"),
                               Entered("0.333333333333")};
  std::mt19937_64 random(26);
  for (int i = 0; i < 2000; ++i) values.push_back(testing::RandomReal6(random));
  return values;
}

// de_DE.UTF-8 built by localedef into a temporary directory and made the program's locale
// through LOCPATH; "C" again afterwards.
class CommaLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/merko-locale-XXXXXX";
    if (mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no temporary directory for the locale";
    directory_ = pattern;
    const std::string command =
        "localedef -c -i de_DE -f UTF-8 " + directory_ + "/de_DE.UTF-8 >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status; the files decide
    if (!std::filesystem::exists(directory_ + "/de_DE.UTF-8/LC_NUMERIC")) {
      GTEST_SKIP() << "localedef is missing or cannot build de_DE.UTF-8 (locales not installed)";
    }
    setenv("LOCPATH", directory_.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      GTEST_SKIP() << "de_DE.UTF-8 built by localedef cannot be set";
    }
    active_ = true;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // What a reading through the library would suffer: "0.5" is read as 0.
    ASSERT_EQ(std::strtold("0.5", nullptr), 0.0L);
  }

  void TearDown() override {
    if (active_) std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (!directory_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(directory_, ignored);
    }
  }

 private:
  std::string directory_;
  bool active_ = false;
};

TEST_F(CommaLocaleTest, ShortestDecimalAndTheExactCheckReadNoLocale) {
  // Under "C" first: the figures to compare with.
  std::setlocale(LC_ALL, "C");
  const std::vector<Real6> values = SampleValues();
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const Real6& value : values) texts.push_back(DecimalText(ShortestDecimal(value)));
  std::vector<Checked> checks;
  checks.reserve(Systems().size());
  for (const TypedSystem& system : Systems()) checks.push_back(CheckedExactly(system));

  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(DecimalText(ShortestDecimal(values[i])), texts[i]);
  }
  EXPECT_EQ(DecimalText(ShortestDecimal(Entered("0.5"))), "0.5");
  for (std::size_t s = 0; s < Systems().size(); ++s) {
    const TypedSystem& system = Systems()[s];
    const Checked checked = CheckedExactly(system);
    EXPECT_EQ(checked, checks[s]) << "system " << s;
    // The typed decimals' own solution: 0.1 x1 = 0.3 gives 3, not the quotient of two binary
    // fractions.
    EXPECT_EQ(checked.Outcome, ExactCheck::Replaced) << "system " << s;
    EXPECT_EQ(checked.FreeCount, 0) << "system " << s;
    for (std::size_t j = 0; j < system.Solution.size(); ++j) {
      EXPECT_EQ(checked.X[j + 1], ToReal6(system.Solution[j])) << "system " << s << ", x" << j + 1;
    }
  }
}

}  // namespace
}  // namespace merko
