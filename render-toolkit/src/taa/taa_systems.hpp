#pragma once

// The TAA plug-in's systems (temporal_anti_aliasing.hpp lists where each runs).

#include "app_framework/ecs/world.hpp"

namespace render_toolkit::taa {

void init_taa_pipeline(app_framework::ecs::World& render);
void extract_taa_settings(app_framework::ecs::World& render);
void prepare_taa_jitter(app_framework::ecs::World& render);
void prepare_taa_history_textures(app_framework::ecs::World& render);
void prepare_taa_pipelines(app_framework::ecs::World& render);
void taa(app_framework::ecs::World& render);

}  // namespace render_toolkit::taa
