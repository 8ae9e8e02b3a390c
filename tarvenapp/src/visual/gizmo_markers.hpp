#pragma once

// The marker entities of one world that the gizmo systems draw.

#include <vector>

#include "app_framework/ecs/commands.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::visual {

/// `links` in link order; markers of world-level geometries and sites go under `root`.
void spawn_gizmo_markers(app_framework::ecs::Commands& commands, const tarvensim_core::model::Model& model,
                         const std::vector<app_framework::ecs::Entity>& links, app_framework::ecs::Entity root);

}  // namespace tarvenapp::visual
