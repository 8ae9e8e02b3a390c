/*
 * Turns command-line arguments into checked capture settings. Logging is set up first, then the
 * arguments are parsed, the PLY file is measured and the capture centre is chosen. There are three
 * outcomes: settings to run with, an empty optional once help is printed, or an error text.
 */
#include "tarvenapp/gs_ibl_baker/settings.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "tarven_log/runtime/initialize.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

std::expected<void, std::string> initialize_logging() {
  const auto outcome = tarven_log::runtime::initialize(tarven_log::Level::Info);
  if (!outcome) return std::unexpected(fmt::format("failed to initialize process logging: {}", outcome.error().message()));
  // initialize can succeed and still report that another party owns the logging, which counts as a
  // failure here.
  if (const auto* external = std::get_if<tarven_log::runtime::External>(&outcome.value()))
    return std::unexpected(
        fmt::format("global logging is externally owned ({}); gs_ibl_baker requires Tarven logging ownership",
                    tarven_log::runtime::debug(external->owner)));
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("failed to read PLY {}: {}", path.string(), std::strerror(errno)));
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected(fmt::format("failed to read PLY {}: {}", path.string(), std::strerror(errno)));
  return bytes;
}

// The flush is part of the test, since buffered output can still fail after fwrite has accepted
// it.
bool print_stdout(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

ChosenCenter choose_center(const CliArgs& args, const PlyStats& stats) {
  // A centre given by hand wins over the automatic modes; the statistics then serve only the
  // printed line.
  if (args.center) return {*args.center, "manual"};
  if (args.auto_center == AutoCenter::Mean) return {stats.mean(), "mean"};
  // The midpoint of the bounds ignores how the points are spread: x values 0, 0 and 10 give 5,
  // while their mean is about 3.33.
  return {{(stats.min[0] + stats.max[0]) / 2.0F, (stats.min[1] + stats.max[1]) / 2.0F,
           (stats.min[2] + stats.max[2]) / 2.0F},
          "bounds"};
}

std::string stats_line(const PlyStats& stats, const ChosenCenter& chosen) {
  return fmt::format("PLY bounds min={} max={} mean={}; using {} center {}\n", vec3_text(stats.min),
                     vec3_text(stats.max), vec3_text(stats.mean()), chosen.mode, vec3_text(chosen.center));
}

std::expected<std::optional<Settings>, std::string> settings_from_args(const std::vector<std::string>& args) {
  if (auto logging = initialize_logging(); !logging) return std::unexpected(logging.error());
  auto parsed = parse_cli_args(args);
  if (!parsed) return std::unexpected(parsed.error());
  if (const auto* help = std::get_if<HelpRequested>(&parsed.value())) {
    if (!print_stdout(help->text))
      return std::unexpected(fmt::format("failed to print help: {}", std::strerror(errno)));
    return std::optional<Settings>{};
  }
  const CliArgs& cli = std::get<CliArgs>(parsed.value());

  std::error_code error;
  // canonical makes the path absolute, resolves links and fails if the file does not exist.
  const std::filesystem::path ply = std::filesystem::canonical(cli.ply, error);
  if (error) return std::unexpected(fmt::format("failed to resolve --ply path {}: {}", cli.ply, error.message()));
  // Declared outside the block so that the bytes of the file are freed as soon as the statistics
  // are taken.
  PlyStats stats;
  {
    auto bytes = read_file(ply);
    if (!bytes) return std::unexpected(bytes.error());
    auto read = ply_stats(*bytes);
    if (!read) return std::unexpected(read.error());
    stats = *read;
  }
  const ChosenCenter chosen = choose_center(cli, stats);
  // Printed before the range checks, so the line appears even when the resolution or the planes
  // are refused.
  print_stdout(stats_line(stats, chosen));

  if (cli.resolution == 0) return std::unexpected("--resolution must be greater than zero");
  // The comparisons are negated so that a NaN for either plane fails too. Near 0.1 with far 100
  // passes; near equal to far does not.
  if (!(cli.near > 0.0F) || !(cli.near < cli.far)) return std::unexpected("expected 0 < --near < --far");
  return Settings{ply, cli.out, chosen.center, cli.resolution, cli.near, cli.far, cli.debug};
}

}  // namespace tarvenapp::gs_ibl_baker::imp
