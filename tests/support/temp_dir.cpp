/*
 * Remembers the current directory, moves into a new one, and on destruction goes back and deletes
 * it with its contents.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

namespace merko::testing {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  // mkdtemp writes the chosen name over the X's, so it needs a string it can modify.
  std::string pattern = (std::filesystem::temp_directory_path() / "merko-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

}  // namespace merko::testing
