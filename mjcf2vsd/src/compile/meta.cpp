#include "mjcf2vsd/compile/meta.hpp"

#include "mjcf2vsd/compile/body_tree.hpp"

namespace mjcf2vsd::compile::meta {

namespace vsd = velkora_scene_descriptor;

// The frame has no link: each child's fragment is placed by (rotation, translation) and
// merged, so nested frames compose with the inner placement applied first.
common::Result<vsd::World> compile(mjcf_parser::model::Frame frame, const context::TreeContext& ctx) {
  auto rotation = common::OrientationCompiler::of(frame).compile(ctx.options, frame.info);
  if (!rotation) return std::unexpected(rotation.error());
  vsd::multibody::hierarchy::Placement placement;
  placement.rotation = *rotation;
  if (frame.pos) placement.translation = Eigen::Vector3f((*frame.pos)[0], (*frame.pos)[1], (*frame.pos)[2]);

  vsd::World accumulator;
  for (auto& child : frame.nodes) {
    auto fragment = multibody::compile_tree_node(std::move(child), ctx);
    if (!fragment) return std::unexpected(fragment.error());
    fragment->hierarchy.apply_transform(placement);
    if (auto merge = accumulator.merge(std::move(*fragment)); !merge) {
      return std::unexpected(common::compile_error(merge.error()));
    }
  }
  return accumulator;
}

}  // namespace mjcf2vsd::compile::meta
