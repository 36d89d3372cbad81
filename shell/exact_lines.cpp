/*
 * Writes the exact solution vectors as indented text: ExactLines returns early where there is
 * nothing to show, otherwise AppendVector adds one line per component, for vector 0 and then for
 * each free parameter's vector.
 */
#include "shell/exact_lines.h"

#include "solver/exact_text.h"

namespace merko {
namespace {

// The report's indent, and its first parameter: r, s, t …
constexpr std::string_view kIndent = "      ";
constexpr char kFirstParameter = 'r';

void AppendVector(std::string& text, const ExactVector& vector, int n) {
  for (int j = 1; j <= n; ++j) {
    text += kIndent;
    text += "x" + std::to_string(j) + " = " + ExactComponentText(vector, j) + "\n";
  }
}

}  // namespace

std::string ExactLines(const SolveResult& result) {
  const ExactSolution& exact = result.Exact.Exact;
  if (result.Overflowed() || exact.FreeCount < 0) return {};
  std::string text;
  AppendVector(text, exact.Vectors[0], result.VarCount);
  // r = 1 gives the letter 'r', r = 2 gives 's'; with FreeCount 0 the loop adds nothing.
  for (int r = 1; r <= exact.FreeCount; ++r) {
    text += kIndent;
    text += static_cast<char>(kFirstParameter + r - 1);
    text += ":\n";
    AppendVector(text, exact.Vectors[static_cast<std::size_t>(r)], result.VarCount);
  }
  return text;
}

}  // namespace merko
