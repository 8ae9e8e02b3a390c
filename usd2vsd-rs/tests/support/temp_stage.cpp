/*
 * Gives each test its own folder under the system's temporary directory, created empty and deleted
 * with the object.
 */
#include "temp_stage.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace usd2vsd_rs::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // Null outside a running test, so construct the object only inside one.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("usd2vsd_") + test->test_suite_name() + "_" + test->name() + "_" +
                     std::to_string(::getpid());
  // Parameterised tests have slashes in their names, which would create nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  path_ = fs::temp_directory_path() / name;
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempFolder::write(const std::string& name, std::string_view text) const {
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the file is flushed before its
  // path is returned.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

fs::path TempFolder::write_stage(std::string_view body, const std::string& name) const {
  return write(name, "#usda 1.0\n" + std::string(body));
}

}  // namespace usd2vsd_rs::testing
