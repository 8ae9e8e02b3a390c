#pragma once

// Runs the ktx-parse bridge script (tests/node/ktx_parse_bridge.mjs, copied with its
// package files into build/npm, where scripts/setup installs ktx-parse with npm ci).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ktx_test {

/// Why the bridge cannot run here, when node is not installed (the tests skip then).
std::optional<std::string> node_missing();

struct BridgeRun {
  int exit_code = -1;
  std::string out;  ///< standard output, with standard error appended
};

/// `node ktx_parse_bridge.mjs <args...>`.
BridgeRun run_bridge(const std::vector<std::string>& args);

/// A fresh empty directory for one test's files.
std::filesystem::path scratch_dir(const std::string& name);

}  // namespace ktx_test
