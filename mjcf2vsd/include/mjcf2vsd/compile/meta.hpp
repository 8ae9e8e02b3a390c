#pragma once

// <frame>: a pose-only grouping; its children's fragments are placed by the frame's pose.

#include <mjcf_parser/elements/body.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

namespace mjcf2vsd::compile::meta {

/// The frame's pose: each child's fragment is placed by it and merged, so nested frames
/// compose with the inner placement applied first.
common::Result<velkora_scene_descriptor::multibody::hierarchy::Placement> placement(
    const mjcf_parser::model::Frame& frame, const context::TreeContext& ctx);

common::Result<velkora_scene_descriptor::World> compile(mjcf_parser::model::Frame frame,
                                                        const context::TreeContext& ctx);

}  // namespace mjcf2vsd::compile::meta
