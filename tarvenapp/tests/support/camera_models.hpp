#pragma once

// Compiled models that hold only what the camera code reads: the cameras, the visual
// settings, the world bound and the low-level scene (for its up axis).

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace tarvenapp_test {

struct CameraScene {
  std::vector<tarvensim::plugins::camera::Camera> cameras;
  tarvensim::plugins::camera::Camera free_camera = free(45.0f);
  float azimuth = 90.0f;
  float elevation = -45.0f;
  velkora_scene_descriptor::visuals::Visual visual;
  Eigen::Vector3f bound_min = Eigen::Vector3f(-1.0f, -2.0f, 0.0f);
  Eigen::Vector3f bound_max = Eigen::Vector3f(3.0f, 2.0f, 4.0f);
  /// 0 X, 1 Y, 2 Z.
  std::uint64_t up_axis = 2;

  static tarvensim::plugins::camera::Camera free(float fovy) {
    tarvensim::plugins::camera::Camera c;
    c.fovy = fovy;
    return c;
  }
};

/// A perspective camera record of `fovy` degrees drawing into `target`.
tarvensim::plugins::camera::Camera camera_record(std::optional<std::string> name, std::uint64_t target = 0,
                                                 float fovy = 60.0f);
/// The word of a w × h image target.
inline std::uint64_t image_target(std::uint32_t w, std::uint32_t h) {
  return tarvensim::plugins::camera::image_render_target({w, h});
}

tarvensim_core::model::Model camera_model(const CameraScene& scene);

}  // namespace tarvenapp_test
