#pragma once

// The scene tree and selection fixture testdata/tarvenapp/ui/tree_robot.xml, compiled.
// Links: 0 robot/base (a free base, no joint range), 1 arm/upper (hinge arm/elbow = joint 0), 2 an
// unnamed tip (unnamed slide = joint 1). Geometries: 0 floor (world), 1 base_box,
// 2 marker (no collider), 3 arm/upper_geom, 4 the tip's sphere.

#include <cstdlib>
#include <filesystem>

#include "support/sim_models.hpp"

namespace tarvenapp_test {

inline tarvensim_core::model::Model tree_robot_model() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path file = std::filesystem::path(root ? root : "testdata") / "tarvenapp/ui/tree_robot.xml";
  return take(tarvensim::loader::SceneLoaderFromFile{file}.try_load());
}

}  // namespace tarvenapp_test
