/*
 * Writes one exact component as text, cancelling first because the shared denominator need not be
 * in lowest terms.
 */
#include "solver/exact_text.h"

namespace merko {

std::string ExactComponentText(const ExactVector& vector, int j) {
  mpq_class value(vector.Numerators[static_cast<std::size_t>(j)], vector.Denominator);
  value.canonicalize();
  if (value.get_den() == 1) return value.get_num().get_str();
  return value.get_num().get_str() + "/" + value.get_den().get_str();
}

}  // namespace merko
