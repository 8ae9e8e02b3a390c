#pragma once

// The model modules visual spawning cannot do without.

#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvenapp::visual {

/// Every compiled model carries one: faults "Data not found: {}" without.
const tarvensim::plugins::camera::CameraModel& required_camera_model(const tarvensim_core::model::Model& model);

}  // namespace tarvenapp::visual
