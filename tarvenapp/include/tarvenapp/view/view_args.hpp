#pragma once

// The command line of `tarven-view`: a scene or model file and how to run it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvenapp::view {

struct ViewArgs {
  /// The scene or model file opened at start-up.
  std::string model;
  /// Start with the simulation playing.
  bool play = false;
  /// Frames before the program ends (none: until the window is closed).
  std::optional<std::uint32_t> frames;
  /// Every frame advances the clock by exactly this many seconds.
  std::optional<double> fixed_dt;
  /// Where the last of `frames` frames is saved as PNG.
  std::optional<std::filesystem::path> screenshot;
};

/// The rendered help text the caller asked for.
struct HelpRequested {
  std::string text;
};

/// Parses "tarven-view" followed by `args`: the arguments, a help request, or the
/// parser's rendered error text (which ends with the usage). `--screenshot` needs
/// `--frames`; `--frames` is at least 1 and `--fixed-dt` within [1e-9, 3600] seconds.
std::expected<std::variant<ViewArgs, HelpRequested>, std::string> parse_view_args(const std::vector<std::string>& args);

}  // namespace tarvenapp::view
