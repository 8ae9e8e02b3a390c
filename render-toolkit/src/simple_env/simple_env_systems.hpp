/*
 * Declares the systems that light 3-D cameras from a single configured colour and the two queries
 * that sort those cameras. In a frame the main world first notes config changes and hands out the
 * maps, then the extract functions copy state to the render world, the prepare functions build GPU
 * resources from it, and the pass draws.
 */
#pragma once

// The simple environment's systems, in the order a frame runs them.

#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"

namespace render_toolkit::simple_env {

// Main world, post-update.
void mark_simple_env_modified_on_config_change(app_framework::app::Res<SimpleEnvModified> modified,
                                               std::optional<app_framework::app::Res<SimpleEnvConfig>> config);

using CamerasWithoutEnvironment =
    app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<app_framework::render::Camera3d>,
                              app_framework::ecs::Without<app_framework::pbr::EnvironmentMapLight>>;
using SimpleEnvCameras =
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, app_framework::ecs::Mut<app_framework::pbr::EnvironmentMapLight>>,
                              app_framework::ecs::With<app_framework::render::Camera3d>,
                              app_framework::ecs::With<SimpleEnvLight>>;
// The two queries cannot overlap: bare cameras lack an EnvironmentMapLight, while marked ones have
// it together with SimpleEnvLight. A camera with a light but no marker is in neither, so its own
// map is not replaced or removed.
void prepare_simple_env_textures(app_framework::ecs::Commands commands,
                                 app_framework::app::ResMut<app_framework::asset::Assets<app_framework::image::Image>> images,
                                 std::optional<app_framework::app::Res<SimpleEnvResources>> resources,
                                 std::optional<app_framework::app::Res<SimpleEnvConfig>> config,
                                 CamerasWithoutEnvironment bare, SimpleEnvCameras marked);

// Render world.
void extract_simple_env_modified(app_framework::ecs::World& render);
// Must run before the two prepare functions, which read the copied config and do nothing while it
// is disabled.
void extract_simple_env_settings(app_framework::ecs::World& render);
void extract_simple_env_resources(app_framework::ecs::World& render);
void prepare_simple_env_uniform(app_framework::ecs::World& render);
// Depends on the buffer from prepare_simple_env_uniform and on the layout from
// init_simple_env_pipeline.
void prepare_simple_env_bind_group(app_framework::ecs::World& render);
void simple_env_pass(app_framework::ecs::World& render);

// Runs once at setup, not per frame, and must come before the bind group and the pass, which fetch
// the pipeline resource.
void init_simple_env_pipeline(app_framework::ecs::World& render);

}  // namespace render_toolkit::simple_env
