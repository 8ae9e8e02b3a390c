#pragma once

// PLY files the baker's tests write, in a fresh folder per test, and what a folder holds.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gs_baker_test {

/// An empty folder under the system's temporary folder, named after the running test.
std::filesystem::path scratch_dir();

/// "ply\nformat {format} 1.0\nelement vertex {count}\nproperty float x …\n" for the named
/// float properties, without "end_header".
std::string ply_header(const std::vector<std::string>& float_properties, const std::string& count = "",
                       const std::string& format = "binary_little_endian");

/// Little-endian bytes of the floats.
std::string float_bytes(const std::vector<float>& values);

/// A binary PLY of x, y and z floats at the given points.
std::string points_ply(const std::vector<std::array<float, 3>>& points);

void write_file(const std::filesystem::path& path, const std::string& bytes);

/// The paths of everything below `dir`, relative to it, sorted.
std::vector<std::string> listing(const std::filesystem::path& dir);

}  // namespace gs_baker_test
