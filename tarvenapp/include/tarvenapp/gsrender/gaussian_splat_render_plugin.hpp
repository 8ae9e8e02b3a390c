#pragma once

// Gaussian splats in the 3-D view: the framework's splat renderer, and the render order
// of the splat cameras kept dense and in entity order, so that every camera's sort
// trigger names its own slot among them.

#include <tuple>

#include "app_framework/app/app.hpp"
#include "app_framework/app/plugin.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gsplat/splat_camera.hpp"
#include "app_framework/render/camera.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::gsrender {

class GaussianSplatRenderPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

/// Adds the framework's `GaussianSplatPlugin` and, to `PreUpdate`,
/// `assign_gaussian_camera_orders` run only when `gaussian_camera_set_changed`.
void register_plugin(app_framework::app::App& app);

using AddedSplatCameras =
    app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::Added<app_framework::gsplat::GaussianCamera>>;
using RemovedSplatCameras = app_framework::ecs::RemovedComponents<app_framework::gsplat::GaussianCamera>;

/// Whether a splat camera was added or lost its marker since the condition last ran.
bool gaussian_camera_set_changed(AddedSplatCameras added, RemovedSplatCameras removed);

using SplatCameras = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Entity, app_framework::ecs::Mut<app_framework::render::Camera>>,
    app_framework::ecs::With<app_framework::gsplat::GaussianCamera>>;
using SplatSortTriggers = app_framework::ecs::Query<
    std::tuple<app_framework::ecs::Entity, app_framework::ecs::Mut<app_framework::gsplat::SortTrigger>>,
    app_framework::ecs::With<app_framework::gsplat::GaussianCamera>, app_framework::ecs::With<app_framework::render::Camera>>;

/// The i-th splat camera in ascending entity order gets render order i (written only when
/// it differs); a sort trigger whose camera index is not i gets i and asks for a sort.
void assign_gaussian_camera_orders(SplatCameras cameras, SplatSortTriggers triggers);

}  // namespace tarvenapp::gsrender

TARVEN_TYPE_NAME(tarvenapp::gsrender::GaussianSplatRenderPlugin, "tarvenapp::gsrender::GaussianSplatRenderPlugin");
