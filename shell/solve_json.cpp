/*
 * Builds each line from the inside out: component values become JSON literals, these are joined
 * into arrays, and the finished arrays go into the enclosing object as they are. The six-byte
 * values come from the reported solution and the exact ones from the exact result, but the
 * reported free count decides the shape of both.
 */
#include "shell/solve_json.h"

#include <vector>

#include "numeric/shortest_decimal.h"
#include "shell/json_line.h"
#include "solver/exact_text.h"
#include "solver/report.h"

namespace merko {
namespace {

std::string NumberText(const Real6& value) { return DecimalText(ShortestDecimal(value)); }

// Calls `component` with 1 to n, since component indices start at 1; n = 2 gives an array of
// component(1) and component(2).
template <typename Component>
std::string Components(int n, Component component) {
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) values.push_back(component(j));
  return JsonArray(values);
}

// A negative count marks a system without solution, so 0 is left to mean a single one.
const char* Verdict(int freeCount) {
  if (freeCount < 0) return "unsolvable";
  return freeCount == 0 ? "one" : "set";
}

}  // namespace

std::string TaskJsonLine(long number, std::string_view title, int variables) {
  return JsonLine()
      .Integer("number", number)
      .Text("title", title)
      .Integer("variables", variables)
      .Line();
}

std::string SolveJsonLine(std::string_view title, const Matrix& entered,
                          const SolveResult& result) {
  const int n = result.VarCount;
  JsonLine line;
  line.Text("title", title).Integer("variables", n);
  // Returns before any solution is read, so this line ends after title, variables and error.
  if (result.Overflowed()) return line.Text("error", "overflow").Line();
  const Solution& shown = result.Reported();
  const ExactSolution& exact = result.Exact.Exact;
  const int k = shown.FreeCount;
  std::string solution = "[]";
  std::string exactSolution = "[]";
  std::vector<std::string> directions;
  std::vector<std::string> exactDirections;
  if (k == 0) {
    solution = Components(n, [&](int j) { return NumberText(shown.X[j]); });
  } else if (k > 0) {
    // Basis[0] is one point of the solution set and Basis[1] to Basis[k] its directions; X is read
    // just for a single solution.
    solution = Components(n, [&](int j) { return NumberText(shown.Basis[0][j]); });
    for (int r = 1; r <= k; ++r) {
      directions.push_back(Components(n, [&](int j) { return NumberText(shown.Basis[r][j]); }));
    }
  }
  // The exact verdict is the reported one: a six-byte verdict that it contradicts is replaced.
  if (k >= 0) {
    // Vectors[0] serves a single solution and the point of a set alike, so k == 0 needs no branch
    // of its own here.
    exactSolution =
        Components(n, [&](int j) { return JsonString(ExactComponentText(exact.Vectors[0], j)); });
    for (int r = 1; r <= k; ++r) {
      exactDirections.push_back(Components(n, [&](int j) {
        return JsonString(ExactComponentText(exact.Vectors[static_cast<std::size_t>(r)], j));
      }));
    }
  }
  const std::string exactObject = JsonLine()
                                      .Value("solution", exactSolution)
                                      .Value("directions", JsonArray(exactDirections))
                                      .Object();
  // The negative marker of an unsolvable system is written as 0 free variables.
  return line.Text("verdict", Verdict(k))
      .Integer("free", k > 0 ? k : 0)
      .Value("solution", solution)
      .Value("directions", JsonArray(directions))
      .Value("exact", exactObject)
      .Boolean("ill_conditioned", NotesIllConditioning(entered, result))
      .Boolean("exact_shown", result.ShowsExact())
      .Line();
}

}  // namespace merko
