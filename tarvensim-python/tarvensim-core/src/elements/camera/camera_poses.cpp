/*
 * Reads the poses of all cameras in all worlds of a SceneData into one array, added to SceneModel
 * as a method. The camera count comes from the model and fixes the array's shape before any world
 * is visited; each world then fills its own block of rows.
 */
#include "elements/camera/camera_poses.hpp"

#include <cstddef>

#include <pybind11/numpy.h>

#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::camera {

namespace {

using tarvensim::plugins::camera::CameraData;
using tarvensim_core::data::InstanceState;

/// (*data.shape, C, 7), rows [x, y, z, i, j, k, w] in camera order; C is 0 for a
/// model without cameras, and then no world is read.
py::array_t<float> get_camera_poses(const py::object& scene_model, binding_kit::SceneDataArg data) {
  const model::PySceneModel& record = scene_model_of(scene_model);
  const data::PySceneData& scene_data = data_argument(data, record);
  const auto* module = tarvensim::plugins::camera::cameras(record.model());
  // Taken once from the model, so every world's block has the same size. Data of shape (4,) and 2
  // cameras give an array of shape (4, 2, 7).
  const std::size_t count = module == nullptr ? 0 : module->cameras.size();
  return scene_data.build_array({count, 7}, [count](std::span<float> out, const InstanceState& world) {
    if (count == 0) return;
    const auto& poses = tarvensim_core::query::query<const CameraData&>(world).poses;
    for (std::size_t c = 0; c < count; ++c) {
      // The count belongs to the model and the poses to the world, so each access is checked.
      const auto& pose = tarven_utils::at_checked(poses, c);
      // Rows lie one after another, seven floats each: camera 2 fills elements 14 to 20.
      float* row = out.data() + 7 * c;
      for (int i = 0; i < 3; ++i) row[i] = pose.position[i];
      row[3] = pose.rotation.x();
      row[4] = pose.rotation.y();
      row[5] = pose.rotation.z();
      row[6] = pose.rotation.w();
    }
  });
}

}  // namespace

void add_camera_poses(py::module_& module) {
  auto cls = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  cls.def("get_camera_poses", &get_camera_poses, py::arg("data"),
          "get_camera_poses($self, data)\nfloat32 (*data.shape, num_cameras, 7): every camera's world pose,\n"
          "rows [x, y, z, qx, qy, qz, qw].");
}

}  // namespace tarvensim_python::elements::camera
