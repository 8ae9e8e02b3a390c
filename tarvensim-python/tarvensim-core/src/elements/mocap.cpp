// The Python class `Mocap`: writes the world pose of a mocap body's base link. The
// simulation never moves such a body; it still collides and pushes others.

#include "elements/mocap.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/body.hpp"
#include "elements/element_support.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

/// Every pose row's position (values 0 … 2 of 7) must be finite, and its quaternion
/// (values 3 … 6) finite with a non-zero length.
void check_pose_values(std::span<const float> values) {
  // Steps through whole rows of seven: 14 values give rows at i = 0 and i = 7. An empty span
  // passes without a check.
  for (std::size_t i = 0; i + 7 <= values.size(); i += 7) {
    const auto p = values.subspan(i, 3);
    if (!std::ranges::all_of(p, [](float v) { return std::isfinite(v); })) {
      throw_value_error(fmt::format("pose: the position [{}] is not finite; give finite x, y, z", fmt::join(p, ", ")));
    }
    const auto q = values.subspan(i + 3, 4);
    // One number covers every bad case: a NaN or infinite component makes the norm non-finite, and
    // four zeros make it 0. The squares are floats, so very large components such as 1e20 overflow
    // to infinity and are refused as well.
    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!std::isfinite(norm) || norm == 0.0f) {
      throw_value_error(fmt::format("Invalid quaternion: [{}]. Expected a finite quaternion of non-zero length.",
                                    fmt::join(q, ", ")));
    }
  }
}

// Resolves the model, the data and the pose rows first, then finds the link, checks all rows and
// only then writes. Keep that order: an error in an early step leaves every world as it was.
void set_pose(const PyMocap& mocap, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg pose) {
  const auto& scene_model = scene_model_of(mocap.model);
  const auto& scene_data = data_argument(data, scene_model);
  // The shape of one world's entry: seven values, position first and quaternion after it.
  const std::size_t item[] = {7};
  const binding_kit::ArrayArgument rows = world_array(scene_data, pose, "pose", item);
  const auto& body = mocap.body.cast<const PyBody&>();
  const tarvensim_hl::model::SceneTreeViewer viewer(scene_model.model());
  // A mocap body is moved through the first link of its range, looked up by the index held in its
  // Body handle.
  const auto link = viewer.link(viewer.apparent().bodies.at(body.index).links.first);
  const std::span<const float> all = rows.values();
  // Covers the rows of all worlds before the first write; checking inside the callback could leave
  // some worlds moved and others not.
  check_pose_values(all);
  scene_data.write_rows(all, 7, rows.per_world, [&](tarvensim_core::data::InstanceState& world, std::span<const float> row) {
    // Eigen's constructor takes w first while a row stores it last, hence index 6 before 3, 4 and
    // 5. The row (0, 0, 1, 0, 0, 0, 2) gives w = 2, which the next line scales to 1, the identity
    // rotation.
    Eigen::Quaternionf rotation(row[6], row[3], row[4], row[5]);
    // The division relies on `check_pose_values` having refused a zero norm.
    rotation.coeffs() /= rotation.coeffs().norm();
    link.set_pose_unchecked(world, tarvensim_hl::model::Pose{rotation, Eigen::Vector3f(row[0], row[1], row[2])});
  });
}

}  // namespace

// Both fields own Python references, so both are listed as garbage collector members; a new
// `object` field belongs in that list too.
void add_mocap(py::module_& module) {
  binding_kit::class_<PyMocap> cls(module, "Mocap",
                                   "The Mocap object represents a motion capture body in the scene.\n\n"
                                   "It takes part in collisions and applies force to other bodies without being\n"
                                   "affected by the simulation: the program places it.",
                                   binding_kit::gc_members<&PyMocap::model, &PyMocap::body>());
  refuse_construction(cls, "Mocap");
  cls.def_readonly("model", &PyMocap::model, "SceneModel: The scene model this mocap belongs to.");
  cls.def_readonly("body", &PyMocap::body, "Body: The body associated with this mocap.");
  cls.def("set_pose", &set_pose, py::arg("data"), py::arg("pose"),
          "set_pose($self, data, pose)\nWrites the body's world pose in data: pose is a 7-element array\n"
          "(x, y, z, qx, qy, qz, qw) per world, shape (data.shape, 7). The quaternion is normalised; a zero or\n"
          "non-finite one raises ValueError and no world is written.");
}

}  // namespace tarvensim_python::elements
