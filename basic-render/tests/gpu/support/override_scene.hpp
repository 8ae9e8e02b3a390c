#pragma once

// Scenes for the override tests: the PBR and override plug-ins, a 64×64 camera with an
// override (R32Uint ids, R32Float depth), unlit boxes and planes, frames until every
// override pipeline is ready, and the products read back from the GPU.

#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/render/camera.hpp"
#include "basic_render/overrides.hpp"
#include "basic_render/resolve.hpp"

namespace basic_render_test {

inline constexpr std::uint32_t side = 64;

/// Transform, PBR (no ambient light) and the override plug-ins, on an app from make_app.
void add_override_plugins(app_framework::app::App& app);

/// A perspective projection (vertical field 45°) with near plane `near`.
app_framework::render::Projection perspective(float near);

struct OverrideCamera {
  app_framework::ecs::Entity entity;
  app_framework::asset::Handle<app_framework::image::Image> target;  ///< RGBA8, cleared to black
  app_framework::asset::Handle<app_framework::image::Image> ids;     ///< R32Uint
  app_framework::asset::Handle<app_framework::image::Image> depth;   ///< R32Float
};
/// A 3-D camera at `eye` looking down −Z (tonemapping none, dither off, exposure 1) with
/// an OverridePass of both images and `mode`, resolved by `key`.
OverrideCamera spawn_override_camera(app_framework::app::App& app, const Eigen::Vector3f& eye,
                                     basic_render::CameraRenderMode mode,
                                     app_framework::render::Projection projection = perspective(0.1f),
                                     basic_render::ViewResolveKey key = basic_render::ViewResolveKey::Segmentation);

/// An unlit mesh of `color` at `translation`; `rotation` about +X (a plane faces +Z at π/2).
app_framework::ecs::Entity spawn_unlit(app_framework::app::App& app, app_framework::mesh::Mesh mesh,
                                       const Eigen::Vector3f& color, const Eigen::Vector3f& translation,
                                       float rotation = 0.0f);

/// Updates until the PBR queue drew everything and every override and post-resolve
/// pipeline is ready, then once more; false when that takes over a minute.
bool render_overrides(app_framework::app::App& app);

std::vector<std::uint32_t> read_ids(app_framework::app::App& app, const OverrideCamera& camera);
std::vector<float> read_depth(app_framework::app::App& app, const OverrideCamera& camera);

/// The pixel (column, row) of the camera's picture that shows world point `p`.
Eigen::Vector2i pixel_of(app_framework::app::App& app, const OverrideCamera& camera, const Eigen::Vector3f& p);

/// The render-world twin of a main-world entity.
app_framework::ecs::Entity twin(app_framework::app::App& app, app_framework::ecs::Entity entity);

}  // namespace basic_render_test
