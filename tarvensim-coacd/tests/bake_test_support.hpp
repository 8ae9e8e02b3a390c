/*
 * Gives a running test its own scratch directory and moves whole files in and out as raw bytes.
 */
#pragma once

// A fresh temporary folder per test, removed afterwards, and whole-file reading.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tarvensim_coacd::bake::test {

class TempFolder {
public:
  TempFolder() {
    // Null outside a running test, so a TempFolder must be created inside one.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart. Two instances in one test would share a path, and
    // the second would empty it.
    path_ = std::filesystem::temp_directory_path() /
            (std::string("tarvensim-bake-") + info->test_suite_name() + "-" + info->name() + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace tarvensim_coacd::bake::test
