#pragma once

// The structural sections of a crate file, read and checked, before any value is read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crate_bytes.hpp"

namespace usd::crate {

struct Version {
  int major = 0, minor = 0, patch = 0;
  bool at_least(int a, int b, int c) const { return std::array{major, minor, patch} >= std::array{a, b, c}; }
};

struct Field {
  std::uint32_t token = 0;
  std::uint64_t value_rep = 0;
};

struct SpecEntry {
  std::uint32_t path = 0;
  std::uint32_t field_set = 0;
  std::uint32_t type = 0;
};

struct CrateFile {
  Version version;
  std::vector<std::string> tokens;
  /// Token index of each string.
  std::vector<std::uint32_t> strings;
  std::vector<Field> fields;
  /// Field indices, each set ended by 0xFFFFFFFF.
  std::vector<std::uint32_t> field_sets;
  /// Path texts by path index; an index the path tree leaves out is the empty path.
  std::vector<std::string> paths;
  std::vector<SpecEntry> specs;

  /// Where the field value reps, the specs' path indices and their types are stored, for
  /// the errors found in them later.
  Where field_reps_at;
  Where spec_paths_at;
  Where spec_types_at;

  /// These throw `CrateError` at `where` for an index out of range.
  const std::string& token(std::uint64_t index, Where where) const;
  const std::string& string(std::uint64_t index, Where where) const;
  const std::string& path(std::uint64_t index, Where where) const;
};

/// Reads the header, the table of contents and every structural section; throws
/// `CrateError` naming what is wrong.
CrateFile read_crate_file(std::string_view bytes);

}  // namespace usd::crate
