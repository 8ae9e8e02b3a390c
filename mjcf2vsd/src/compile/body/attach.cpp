/*
 * Loads nested model files and later places them, whole or in part, in a body tree. The overload
 * for a model element finds the file, has it compiled through the callback and rewrites its asset
 * paths, giving an entry for the attach table. The overload for an attach element looks its model
 * up in that table and returns a renamed fragment, so the table has to be filled before the tree
 * is compiled.
 */
#include "mjcf2vsd/compile/body/attach.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/path.hpp"
#include "velkora_scene_descriptor/tools/sub_world.hpp"

namespace mjcf2vsd::compile::body::attach {

namespace vsd = velkora_scene_descriptor;
namespace model = mjcf_parser::model;
using common::Result;

Result<std::pair<std::string, vsd::World>> compile(const model::Model& model, const context::WorldContext& context,
                                                   const ModelFileCompiler& compile_file) {
  std::filesystem::path path = model.file;
  if (context.source_path && context.source_path->has_parent_path()) {
    path = tarven_utils::path::normalize_path(context.source_path->parent_path() / model.file);
  }
  auto world = compile_file(path, context);
  if (!world) return std::unexpected(std::move(world.error()));

  // The nested model's asset paths are relative to its own file; make them relative to
  // the directory the attaching model names it from.
  // Only an empty path or a bare root has no parent; "arm.xml" has the empty parent.
  const std::filesystem::path written(model.file);
  if (written.empty() || written == written.root_path()) {
    tarven_utils::fault(fmt::format("Path has no parent: {}", written.string()));
  }
  // With file arms/arm.xml, an asset path meshes/link.obj becomes arms/meshes/link.obj.
  const auto parent = written.parent_path();
  for (auto* asset_path : world->assets.iter_path_mut()) {
    *asset_path = tarven_utils::path::normalize_path(parent / *asset_path);
  }
  auto name = model.name.value_or(world->name);
  return std::pair{std::move(name), std::move(*world)};
}

Result<vsd::World> compile(const model::Attach& attach, const context::TreeContext& context) {
  const auto found = context.attach_models.find(attach.model);
  if (found == context.attach_models.end()) {
    return std::unexpected(common::compile_error(fmt::format("Attach model '{}' not found in assets", attach.model)));
  }
  vsd::World fragment;
  if (attach.body) {
    auto sub = vsd::tools::sub_world::gen_sub_world(found->second, *attach.body);
    if (!sub) return std::unexpected(common::compile_error(std::move(sub.error())));
    fragment = std::move(*sub);
  } else {
    // A copy, so the stored model keeps its own names and can be attached again under another
    // prefix.
    fragment = found->second;
  }
  // Prefixing comes after the extraction because attach.body is matched against the model's own
  // names.
  fragment.modify_name_with_kind(vsd::tools::name::NameModifyKind::Prefix, attach.prefix, false);
  return fragment;
}

}  // namespace mjcf2vsd::compile::body::attach
