#pragma once
// Tables of cases, one row a case, whose failure messages name the row: every check of a row runs
// under a trace that prints the row's input ("With input: ..."), so a failing row is found
// without counting.

#include <gtest/gtest.h>

#include <string>

namespace merko::testing {

// One row: what goes in and what must come out.
template <typename In, typename Out>
struct TestCase {
  In Input;
  Out Output;
};

// While alive, every failure message carries the printed input and the place of the row's check.
class RowTrace {
 public:
  // The place defaults to the caller's (std::source_location is not yet in every compiler's
  // library).
  template <typename In>
  explicit RowTrace(const In& input, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE())
      : trace_(file, line, "With input: " + ::testing::PrintToString(input)) {}
  RowTrace(const RowTrace&) = delete;
  RowTrace& operator=(const RowTrace&) = delete;

 private:
  ::testing::ScopedTrace trace_;
};

// Expects the result computed from a row's input to be the row's output.
template <typename Actual, typename In, typename Out>
void ExpectResultMatches(const Actual& actual, const TestCase<In, Out>& row,
                         const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  const RowTrace trace(row.Input, file, line);
  EXPECT_EQ(actual, row.Output);
}

}  // namespace merko::testing
