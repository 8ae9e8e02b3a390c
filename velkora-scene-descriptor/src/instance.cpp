/*
 * Prepares a world for use as an instance and attaches one world to another. An instance either
 * owns its world or refers to one held elsewhere; apply_options turns the second case into the
 * first before it changes anything, so the borrowed world stays untouched. Attaching rebases the
 * incoming asset paths, optionally hangs the incoming hierarchy under a named link, and merges
 * what is left into the target.
 */
#include "velkora_scene_descriptor/instance.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "tarven_utils/path.hpp"
#include "velkora_scene_descriptor/tools/sub_world.hpp"

namespace velkora_scene_descriptor::instance {

namespace fs = std::filesystem;
using tools::name::NameModifyKind;

// Only a reference is kept, so the given world must outlive the instance, or at least last until
// apply_options has replaced it with an owned one.
VsdInstance VsdInstance::borrowed(const World& world) {
  VsdInstance instance;
  instance.world_ = std::cref(world);
  return instance;
}

// The returned reference to an owned world refers to storage inside the instance and ends with it.
const World& VsdInstance::world() const {
  if (const auto* owned = std::get_if<World>(&world_)) return *owned;
  return std::get<std::reference_wrapper<const World>>(world_).get();
}

World VsdInstance::into_world() && {
  // An owned world is moved out, while a borrowed one is copied so that its holder keeps it
  // intact.
  if (auto* owned = std::get_if<World>(&world_)) return std::move(*owned);
  return world();
}

std::expected<void, std::string> VsdInstance::apply_options() {
  if (link_name) {
    // Options are taken out with std::exchange as they are used, so a later call does not apply
    // the same one twice. The sub-world is cut out before any renaming, so link_name must be the
    // name without prefix or suffix.
    const std::string name = *std::exchange(link_name, std::nullopt);
    auto sub = tools::sub_world::gen_sub_world(world(), name);
    if (!sub) return std::unexpected(sub.error());
    world_ = std::move(*sub);
  }
  // The sub-world step leaves an owned world already; otherwise the borrowed one is copied here,
  // which makes the std::get below valid.
  if (!owns_world()) world_ = World(world());
  World& own = std::get<World>(world_);
  if (prefix) own.modify_name_with_kind(NameModifyKind::Prefix, *std::exchange(prefix, std::nullopt), false);
  if (suffix) own.modify_name_with_kind(NameModifyKind::Suffix, *std::exchange(suffix, std::nullopt), false);
  if (transform) own.hierarchy.apply_transform(*std::exchange(transform, std::nullopt));
  return {};
}

namespace {

/// The directory holding `path`, or "Path has no parent: {}" for the empty path and a bare
/// root.
std::expected<fs::path, std::string> directory_of(const fs::path& path) {
  if (path.empty() || path.relative_path().empty()) return std::unexpected("Path has no parent: " + path.native());
  return tarven_utils::path::parent_path(path);
}

/// Rewrites `other`'s asset file paths, given relative to its own file, so that they name
/// the same files from `world`'s file: D is `other`'s directory (relative to `world`'s
/// directory when `world` has a file), and each path p becomes normalize(D / p); an
/// absolute p stays absolute.
std::expected<void, std::string> rebase_asset_paths(const World& world, World& other) {
  // Without a source file there is no directory to resolve against, so the paths stay as given.
  if (!other.source_path) return {};
  auto directory = directory_of(*other.source_path);
  if (!directory) return std::unexpected(directory.error());
  if (world.source_path) {
    auto base = directory_of(*world.source_path);
    if (!base) return std::unexpected(base.error());
    // Changes directory in place. With world in /s/main.json and other in /s/robots/arm.json it
    // becomes "robots", and "m/a.stl" ends up as "robots/m/a.stl".
    if (auto rebased = tarven_utils::path::rebase_path(*directory, *base); !rebased) {
      return std::unexpected(rebased.error().message());
    }
  }
  for (fs::path* path : other.assets.iter_path_mut()) *path = tarven_utils::path::normalize_path(*directory / *path);
  return {};
}

template <class T>
void append(std::vector<T>& target, std::vector<T>& items) {
  target.insert(target.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

std::expected<void, std::string> attach_under_link(World& world, std::string_view link_name, World& other) {
  // Taken out of other so that the later merge does not add the same bodies and geometries again
  // at the top level.
  multibody::hierarchy::Hierarchy attached = std::exchange(other.hierarchy, {});
  multibody::link::Link* parent = world.hierarchy.find_link_mut(link_name);
  if (!parent) return std::unexpected(fmt::format("Link '{}' not found in the world {}", link_name, world.name));
  // Bodies are checked before the first one is moved, so a refusal leaves the target's hierarchy
  // unchanged. Attaching keeps just the body's link, and the free or mocap state would be lost
  // with the rest.
  for (std::size_t i = 0; i < attached.bodies.size(); ++i) {
    const auto& body = attached.bodies[i];
    if (!body.free && !body.mocap) continue;
    // "Body 'rock'", or the position of a body whose base link has no name.
    const std::string label =
        body.link.name ? fmt::format("Body '{}'", *body.link.name) : fmt::format("Unnamed body #{}", i);
    return std::unexpected(
        fmt::format("{} is {} and cannot be attached to a link", label, body.free ? "free" : "mocap"));
  }
  // The links keep their local poses, which from now on are relative to parent. Growing parent's
  // own lists does not move parent itself, so the pointer stays valid.
  for (auto& body : attached.bodies) parent->children.push_back(std::move(body.link));
  append(parent->geoms, attached.geoms);
  append(parent->cameras, attached.cameras);
  append(parent->lights, attached.lights);
  append(parent->sites, attached.sites);
  append(parent->gaussian_splats, attached.gaussian_splats);
  return {};
}

}  // namespace

std::expected<void, std::string> attach_vsd(World& world, std::optional<std::string_view> link_name, World other) {
  // Must come before the merge, while other's assets can still be told apart from those of world.
  // With no link name, the hierarchy is merged at the top level.
  if (auto rebased = rebase_asset_paths(world, other); !rebased) return rebased;
  if (link_name) {
    if (auto attached = attach_under_link(world, *link_name, other); !attached) return attached;
  }
  return world.merge(std::move(other));
}

}  // namespace velkora_scene_descriptor::instance
