#pragma once

// The command line of the splat environment baker `gs_ibl_baker`.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvenapp::gs_ibl_baker::imp {

/// How the capture centre is chosen when `--center` is absent.
enum class AutoCenter { Bounds, Mean };

struct CliArgs {
  std::string ply;
  std::string out;
  std::optional<std::array<float, 3>> center;
  AutoCenter auto_center = AutoCenter::Mean;
  std::uint32_t resolution = 512;
  float near = 0.01F;
  float far = 1000.0F;
  bool debug = false;
};

/// The rendered help text the caller asked for.
struct HelpRequested {
  std::string text;
};

/// Parses "gs_ibl_baker" followed by `args`: the arguments, a help request, or the
/// parser's rendered error text (which ends with the usage).
std::expected<std::variant<CliArgs, HelpRequested>, std::string> parse_cli_args(const std::vector<std::string>& args);

}  // namespace tarvenapp::gs_ibl_baker::imp
