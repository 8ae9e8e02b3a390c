#pragma once

// What the capture application is given: the checked command line with the chosen centre.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvenapp/gs_ibl_baker/cli_args.hpp"
#include "tarvenapp/gs_ibl_baker/ply_stats.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

struct Settings {
  std::filesystem::path ply;  ///< canonical
  std::filesystem::path out;  ///< exactly as passed
  std::array<float, 3> center{};
  std::uint32_t resolution = 0;
  float near = 0.0F;
  float far = 0.0F;
  bool debug = false;
};

/// The capture centre and the word naming how it was chosen ("manual", "mean", "bounds").
struct ChosenCenter {
  std::array<float, 3> center{};
  const char* mode = "";
};

ChosenCenter choose_center(const CliArgs& args, const PlyStats& stats);

/// "PLY bounds min={} max={} mean={}; using {} center {}\n".
std::string stats_line(const PlyStats& stats, const ChosenCenter& chosen);

/// Everything before the capture: process logging, the command line, the PLY statistics
/// (printed on standard output) and the parameter checks. Returns the settings, nothing
/// when help was printed, or the message of the first failure; nothing is written to the
/// output directory.
std::expected<std::optional<Settings>, std::string> settings_from_args(const std::vector<std::string>& args);

}  // namespace tarvenapp::gs_ibl_baker::imp
