#include "support/ktx_parse_bridge.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace ktx_test {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::optional<std::string> node_missing() {
  if (std::system("command -v node > /dev/null 2>&1") == 0) return std::nullopt;
  return std::string("node is not installed: the ktx-parse cross-checks are skipped (scripts/setup installs it)");
}

BridgeRun run_bridge(const std::vector<std::string>& args) {
  const std::filesystem::path dir = TARVEN_KTX_NODE_DIR;
  std::string command = "node " + quoted((dir / "ktx_parse_bridge.mjs").string());
  for (const std::string& arg : args) command += " " + quoted(arg);
  command += " 2>&1";
  BridgeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

namespace {

/// The process's own folder (its id keeps runs in other build trees apart), removed with
/// everything in it when the process ends.
struct ScratchRoot {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("tarven-ktx-" + std::to_string(getpid()));
  ~ScratchRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path scratch_dir(const std::string& name) {
  static const ScratchRoot root;
  const std::filesystem::path dir = root.path / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace ktx_test
