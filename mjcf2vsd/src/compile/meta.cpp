/*
 * Compiles a frame in two ways: placement works out just its rotation and translation, while
 * compile hands the whole frame to the body tree code and returns a world.
 */
#include "mjcf2vsd/compile/meta.hpp"

#include <utility>

#include "mjcf2vsd/compile/body_tree.hpp"

namespace mjcf2vsd::compile::meta {

namespace vsd = velkora_scene_descriptor;

common::Result<vsd::multibody::hierarchy::Placement> placement(const mjcf_parser::model::Frame& frame,
                                                               const context::TreeContext& ctx) {
  // The orientation depends on the compile options and can fail, in which case no placement is
  // returned.
  auto rotation = common::OrientationCompiler::of(frame).compile(ctx.options, frame.info);
  if (!rotation) return std::unexpected(rotation.error());
  vsd::multibody::hierarchy::Placement placed;
  placed.rotation = *rotation;
  // Without a written pos, the translation keeps the value a new Placement starts with.
  if (frame.pos) placed.translation = Eigen::Vector3f((*frame.pos)[0], (*frame.pos)[1], (*frame.pos)[2]);
  return placed;
}

common::Result<vsd::World> compile(mjcf_parser::model::Frame frame, const context::TreeContext& ctx) {
  return multibody::compile_tree_node(std::move(frame), ctx);
}

}  // namespace mjcf2vsd::compile::meta
