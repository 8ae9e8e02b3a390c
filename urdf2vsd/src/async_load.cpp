/*
 * Carries URDF bytes through one chain that ends in a scene world: decode and check the text, read
 * the robot, compile it, check its root masses, then resolve asset paths. The first step that
 * fails ends the load and its error is returned. The source path is optional: it puts the file's
 * name into parse and compile messages and opens the package lookup.
 */
#include "urdf2vsd/async_load.hpp"

#include <fmt/core.h>
#include <tarven_log/log.hpp>
#include <tarven_utils/text_encoding.hpp>
#include <tarven_utils/utf8.hpp>
#include <mjcf_parser/utils/utf8_line.hpp>

#include "convert/tree_checks.hpp"
#include "urdf2vsd/package.hpp"
#include "urdf2vsd/read_urdf.hpp"

namespace urdf2vsd::async_load {

// The line check and the reader both work on the view that utf8_text returns, not on the raw
// argument, so a reported line number refers to that view.
std::expected<urdf::Robot, std::string> parse_urdf(std::string_view file) {
  const std::expected<std::string_view, std::string> text = tarven_utils::text::utf8_text(file);
  if (!text) return std::unexpected(text.error());
  const std::string_view bytes = *text;
  if (const std::optional<std::size_t> line = mjcf_parser::utils::first_invalid_utf8_line(bytes)) {
    return std::unexpected(fmt::format("URDF buffer is not valid UTF-8 at line: {}", *line));
  }
  return urdf::read_urdf(bytes);
}

LoadError parse_error(const std::string& text, const std::optional<std::filesystem::path>& source_path) {
  if (!source_path) return LoadError{LoadError::Parse{text}};
  return LoadError{LoadError::Parse{fmt::format("Failed to parse URDF `{}`: {}",
                                                tarven_utils::text::utf8_lossy(source_path->native()), text)}};
}

std::expected<convert::world::CompiledWorld, LoadError> compile_robot(
    const urdf::Robot& robot, const std::optional<std::filesystem::path>& source_path) {
  const auto in_file = [&](std::string message) {
    if (source_path) message = fmt::format("Failed to compile URDF `{}`: {}",
                                                tarven_utils::text::utf8_lossy(source_path->native()), message);
    return LoadError{LoadError::Compile{std::move(message)}};
  };
  auto compiled = convert::world::compile_world(robot);
  if (!compiled) {
    // Only a Compile error gets the file's name in front. Another kind goes back unchanged, since
    // rebuilding it as Compile would lose its type.
    const auto* failed = std::get_if<LoadError::Compile>(&compiled.error().value);
    if (failed == nullptr) return compiled;
    return std::unexpected(in_file(failed->message));
  }
  // Runs on the source robot but after the compile, so a compile error is the one reported when
  // both would fail.
  if (auto massive = convert::world::check_root_masses(robot); !massive) return std::unexpected(in_file(massive.error()));
  if (source_path) compiled->world.source_path = *source_path;
  return compiled;
}

std::expected<velkora_scene_descriptor::World, LoadError> compile_from_buf_async(
    std::string_view bytes, const std::optional<std::filesystem::path>& source_path,
    const common_compiler::AsyncLoad2Buf& loader) {
  auto robot = parse_urdf(bytes);
  if (!robot) return std::unexpected(parse_error(robot.error(), source_path));
  auto compiled = compile_robot(*robot, source_path);
  if (!compiled) return std::unexpected(compiled.error());
  package::PackageRoots roots;
  // Without a source path there is nothing to search from: roots stays empty, the unknown-package
  // check is skipped, and asset paths are still resolved against the empty roots.
  if (source_path) {
    auto discovered = package::discover_package_roots(*source_path, loader);
    if (!discovered) return std::unexpected(discovered.error());
    roots = std::move(*discovered);
    if (auto known = package::check_unknown_packages(compiled->world.assets, roots, *source_path, loader); !known) {
      return std::unexpected(known.error());
    }
  }
  if (auto resolved = package::resolve_asset_paths(compiled->world.assets, roots); !resolved) {
    return std::unexpected(resolved.error());
  }
  // The collected warnings are logged last, so a load that fails returns its error without them.
  for (const auto& warning : compiled->warnings) TARVEN_LOG_WARN("urdf2vsd", "{}", warning);
  return std::move(compiled->world);
}

}  // namespace urdf2vsd::async_load
