#pragma once

// The body tree into world fragments: every child element compiles into a complete World;
// a <body> absorbs its children's hierarchy into its link and merges the rest. The tree is
// walked with an explicit stack, so nesting of any depth needs no more of the thread's
// stack than one element, and each merge checks only what the fragment brings.

#include <mjcf_parser/elements/body.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <vector>

namespace mjcf2vsd::compile::multibody {

/// All <worldbody> sections, children merged in document order.
common::Result<velkora_scene_descriptor::World> compile(std::vector<mjcf_parser::model::WorldBody> bodies,
                                                        const context::TreeContext& ctx);

/// One <body>: a fragment whose hierarchy's bodies list ends with the body itself.
common::Result<velkora_scene_descriptor::World> compile(mjcf_parser::model::Body body,
                                                        const context::TreeContext& ctx);

/// The fragment of one child element of <worldbody>, <body>, <frame> or <replicate>.
common::Result<velkora_scene_descriptor::World> compile_tree_node(mjcf_parser::model::TreeNode node,
                                                                  const context::TreeContext& ctx);

}  // namespace mjcf2vsd::compile::multibody
