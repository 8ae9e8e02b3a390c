/*
 * Builds camera records and small models directly in memory, adding the modules one by one, with
 * no loader or scene file involved.
 */
#include "support/camera_models.hpp"

#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/world_bound.hpp"

namespace tarvenapp_test {

tarvensim::plugins::camera::Camera camera_record(std::optional<std::string> name, std::uint64_t target, float fovy) {
  tarvensim::plugins::camera::Camera c;
  c.name = std::move(name);
  c.render_target = target;
  c.fovy = fovy;
  return c;
}

tarvensim_core::model::Model camera_model(const CameraScene& scene) {
  tarvensim_core::model::Model model;
  model.add_module(*tarvensim::plugins::camera::CameraModel::make(scene.free_camera, scene.cameras, scene.azimuth,
                                                                  scene.elevation));
  model.add_module(tarvensim::compiler::Visuals(scene.visual));
  model.add_module(tarvensim_hl::model::WorldBound(scene.bound_min, scene.bound_max));
  tarvensim_core::model::scene::LowPhyScene low;
  // Only the up axis comes from the scene, 2 (Z) unless a test changes it; the other fields of the
  // low-level scene keep their defaults.
  low.shape_axis = scene.up_axis;
  model.add_module(std::move(low));
  return model;
}

}  // namespace tarvenapp_test
