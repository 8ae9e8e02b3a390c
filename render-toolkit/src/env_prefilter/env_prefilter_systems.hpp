#pragma once

// The prefilter's systems: the request carried from the main world to the render world,
// the sampler, and the pass.

#include <optional>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/unfilled_environment_maps.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"

namespace render_toolkit::env_prefilter {

// Main world, post-update.
void mark_env_prefilter_modified_on_pending(app_framework::app::Res<EnvPrefilterModified> modified,
                                            std::optional<app_framework::app::Res<PendingEnvPrefilter>> pending);

// Render world.
void extract_pending_prefilter(app_framework::ecs::World& render);
void extract_env_prefilter_modified(app_framework::ecs::World& render);
void prepare_env_prefilter_bind_groups(app_framework::ecs::World& render);
void env_prefilter_pass(app_framework::ecs::World& render);

/// The entry's targets are written: they light their views again.
void unmark_targets(app_framework::pbr::UnfilledEnvironmentMaps& unfilled, const PendingEnvEntry& entry);

EnvPrefilterPipelines make_env_prefilter_pipelines(app_framework::ecs::World& render);

}  // namespace render_toolkit::env_prefilter
