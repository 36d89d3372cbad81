#pragma once
// A fresh temporary directory made the current one for the life of the object.

#include <filesystem>
#include <string>

namespace merko::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Every entry's name in the directory, sorted.
  [[nodiscard]] std::string Listing() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace merko::testing
