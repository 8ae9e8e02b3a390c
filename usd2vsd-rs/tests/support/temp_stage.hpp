#pragma once

// A folder of its own for one test, holding the stages and side files it writes; removed
// with the object.

#include <filesystem>
#include <string>
#include <string_view>

namespace usd2vsd_rs::testing {

class TempFolder {
 public:
  /// A fresh folder named after the running test.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes `text` to `name` inside the folder (making its parent folders) and returns it.
  std::filesystem::path write(const std::string& name, std::string_view text) const;
  /// A text stage: "#usda 1.0" and `body`.
  std::filesystem::path write_stage(std::string_view body, const std::string& name = "stage.usda") const;

 private:
  std::filesystem::path path_;
};

}  // namespace usd2vsd_rs::testing
