#pragma once

// A folder of one test's own under the system's temporary folder, removed with all it
// holds when the test ends, so that a run leaves nothing there.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tarven_testing {

class ScratchFolder {
public:
  /// Named after the running test and the process (tests run side by side, one process
  /// each); `prefix` says whose folder it is. Made empty, whatever an earlier run left.
  explicit ScratchFolder(std::string_view prefix = "tarven-test") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name(prefix);
    if (test != nullptr) name += std::string("-") + test->test_suite_name() + "-" + test->name();
    name += "-" + std::to_string(::getpid()) + "-" + std::to_string(next_serial());
    // Parameterised tests' names hold '/': the folder stays one level deep, so that
    // removing it removes everything made for it.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// Writes `bytes` to `name` (folders made as needed) inside the folder; returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

private:
  /// Tells apart the folders one test makes.
  static std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> serial{0};
    return serial++;
  }

  std::filesystem::path path_;
};

}  // namespace tarven_testing
