/*
 * Fetches the camera model from a model's store by reference, so the model must outlive the
 * result.
 */
#include "visual_lookup.hpp"

#include <string>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::visual {

const tarvensim::plugins::camera::CameraModel& required_camera_model(const tarvensim_core::model::Model& model) {
  using tarvensim::plugins::camera::CameraModel;
  const auto* found = model.store().try_get<CameraModel>();
  // The return below dereferences found, which relies on fault not coming back.
  if (!found) tarven_utils::fault("Data not found: " + std::string(tarven_utils::type_name<CameraModel>()));
  return *found;
}

}  // namespace tarvenapp::visual
