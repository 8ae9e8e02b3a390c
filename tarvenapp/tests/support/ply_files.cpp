/*
 * Gives tests a scratch folder and the pieces of PLY files to put in it. Headers and float data
 * are built as separate byte strings, so a test can join them itself or take a whole point file,
 * then write the bytes and list what a folder holds.
 */
#include "support/ply_files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

namespace gs_baker_test {

namespace {

/// The process's own folder, removed with everything in it when the process ends.
struct ScratchRoot {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("tarvenapp-" + std::to_string(getpid()));
  ~ScratchRoot() {
    // The error_code overload reports failure without throwing, which would terminate the program
    // inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path scratch_dir() {
  static const ScratchRoot root;
  // Null outside a running test, so call this only from within one.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterized test names contain slashes, which would nest folders: "Sizes/Ply.Reads/0"
  // becomes "Sizes_Ply.Reads_0".
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir = root.path / name;
  // A second call in the same test empties the folder the first one returned.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Leaves out "end_header", so the caller can add more header lines before closing it.
std::string ply_header(const std::vector<std::string>& float_properties, const std::string& count,
                       const std::string& format) {
  std::string out = "ply\nformat " + format + " 1.0\nelement vertex " + count + "\n";
  for (const std::string& name : float_properties) out += "property float " + name + "\n";
  return out;
}

std::string float_bytes(const std::vector<float>& values) {
  std::string out(values.size() * 4, '\0');
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

std::string points_ply(const std::vector<std::array<float, 3>>& points) {
  std::vector<float> values;
  for (const auto& p : points) values.insert(values.end(), p.begin(), p.end());
  return ply_header({"x", "y", "z"}, std::to_string(points.size())) + "end_header\n" + float_bytes(values);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  // Directory iteration order is unspecified; sorting makes listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace gs_baker_test
