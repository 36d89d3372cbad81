/*
 * Checks the text ListMatrix sends to a TextChannel, using a Recorder that joins the deliveries
 * and can refuse one of them. Layout tests compare the joined text, while the failure test runs
 * each case in a child process and checks its exit code and report.
 */
#include "matrix/list_matrix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

namespace merko {
namespace {

class Recorder final : public TextChannel {
 public:
  std::string Text;
  int Deliveries = 0;
  int FailAt = 0;  // the 1-based delivery that fails; 0: none
  int Deliver(std::string_view t) override {
    // Counting comes first, so FailAt = 0 never matches, and a refused delivery is counted but
    // adds no text.
    if (++Deliveries == FailAt) return 160;
    Text += t;
    return 0;
  }
};

Matrix Filled(int n, long double value) {
  Matrix m{};
  for (auto& row : m) row.fill(ToReal6(99));  // outside the system: never listed
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n + 1; ++j) m[i][j] = ToReal6(value);
  }
  return m;
}

TEST(ListMatrix, OneLinePerEquationWithTheBarBeforeTheRightHandSide) {
  Matrix m = Filled(2, 0);
  m[1][1] = ToReal6(1);
  m[1][2] = ToReal6(2);
  m[1][3] = ToReal6(3);
  m[2][1] = ToReal6(-12.5L);
  m[2][2] = ToReal6(0.004L);
  m[2][3] = ToReal6(-0.004L);
  Recorder r;
  ListMatrix(r, m, 2);
  // A blank or minus sign has to follow \xB3, as a hex digit there would be absorbed into the
  // escape.
  EXPECT_EQ(r.Text,
            "   1.00   2.00  \xB3   3.00\r\n"
            " -12.50   0.00  \xB3  -0.00\r\n");
}

TEST(ListMatrix, LineLengthIsSevenNPlusTen) {
  for (int n : {2, 5, 9}) {
    Recorder r;
    ListMatrix(r, Filled(n, 1), static_cast<std::int16_t>(n));
    const std::string first = r.Text.substr(0, r.Text.find("\r\n"));
    // For n = 2 this is 14 for the coefficients, 3 for two blanks and the bar, and 7 for the
    // right-hand side: 24, with the bar at index 16.
    EXPECT_EQ(first.size(), static_cast<std::size_t>(7 * n + 10)) << "n=" << n;
    EXPECT_EQ(first[7 * n + 2], '\xB3');
    EXPECT_EQ(r.Text.size(), static_cast<std::size_t>(n * (7 * n + 12)));
  }
}

TEST(ListMatrix, AWideValueIsWrittenWholeAndShiftsItsLine) {
  Matrix m = Filled(2, 1);
  m[1][1] = ToReal6(10000);
  m[1][3] = ToReal6(-123456.789L);
  Recorder r;
  ListMatrix(r, m, 2);
  EXPECT_EQ(r.Text,
            "10000.00   1.00  \xB3-123456.79\r\n"
            "   1.00   1.00  \xB3   1.00\r\n");
}

TEST(ListMatrix, NoEquationsNoText) {
  for (std::int16_t n : std::initializer_list<std::int16_t>{0, -1, -32768}) {
    Recorder r;
    ListMatrix(r, Filled(9, 1), n);
    // Counting deliveries also catches an empty one, which Text would hide.
    EXPECT_EQ(r.Deliveries, 0) << n;
  }
}

// The check follows each coefficient and each completed line: a failure in the bar or the
// right-hand side is reported by the line's check.
TEST(ListMatrix, AFailedWriteStopsAtTheNextCheck) {
  struct Case {
    int FailAt;
    const char* Place;
  };
  // For n = 2, deliveries 1 and 2 are the coefficients, 3 to 5 the rest of the line, and 6 opens
  // the second line.
  for (const Case& c : {Case{1, "0003:0020"}, Case{2, "0003:0020"}, Case{3, "0003:0021"},
                        Case{4, "0003:0021"}, Case{5, "0003:0021"}, Case{6, "0003:0020"}}) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          Recorder r;
          r.FailAt = c.FailAt;
          ListMatrix(r, Filled(2, 1), 2);
        },
        ::testing::ExitedWithCode(160), std::string("Runtime error 160 at ") + c.Place)
        << "failing delivery " << c.FailAt;
  }
}

}  // namespace
}  // namespace merko
