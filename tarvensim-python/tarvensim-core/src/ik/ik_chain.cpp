#include "ik/ik_chain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <pybind11/numpy.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/array_argument.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/element_key.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/world_requirements.hpp"
#include "ik/argument_support.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_hl/model/chain/link_chain_builder.hpp"
#include "tarvensim_hl/model/link/low_link_map.hpp"
#include "tarvensim_ik/model.hpp"

namespace py = pybind11;

namespace tarvensim_python::ik {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_hl::model::Pose;
using tarvensim_hl::model::SceneTreeViewer;
using tarvensim_hl::model::chain::LinkChainRef;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using tarvensim_core::pipeline::inertia_force::InertiaMatrixBiasForce;

constexpr const char* kClassDoc = R"(Represents a kinematic chain for inverse kinematics (IK) solving.

The chain runs from `start_link` to `end_link`; without `start_link` the root link
will be used: the world, so on a robot with a floating base (an MJCF freejoint) the
chain would hold the base's six DoFs and is refused; pass the base link (or a link
below it) as `start_link`. `end_effector_offset` (x, y, z, i, j, k, w), in end link's
local space, places the end effector (its quaternion is normalised).

Only hinge and slider joints are supported on the chain; fixed joints merge their links.

Args:
    model (SceneModel): the model the chain's links belong to.
    end_link (str): the name of the chain's last link.
    start_link (str, optional): the name of its first link, an ancestor of `end_link`.
    end_effector_offset (Sequence[float], optional): 7 numbers (x, y, z, i, j, k, w).

Raises:
    ValueError: If a link name is not in the model, or names a link of a mocap body.
    RuntimeError: If the IK chain contains unsupported joint types (a ball joint, a
        floating base), or `start_link` is not an ancestor of `end_link`.

Example:
    chain = tarvensim.ik.IkChain(model, "panda_hand", start_link="panda_link0")
)";

/// None, or 7 numbers (x, y, z, i, j, k, w) with the quaternion normalised.
std::optional<Pose> offset_argument(py::handle value) {
  if (value.is_none()) return std::nullopt;
  if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr())) {
    binding_kit::throw_expected(value, "a sequence of float", "end_effector_offset");
  }
  const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  if (items.size() != 7) {
    raise(PyExc_ValueError, fmt::format("expected a sequence of length {} (got {})", 7, items.size()));
  }
  std::array<float, 7> v{};
  for (std::size_t i = 0; i < 7; ++i) v[i] = extract_f32(items[i], "end_effector_offset");
  const float length = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]);
  if (!std::ranges::all_of(v, [](float x) { return std::isfinite(x); }) || !(length > 0.0f)) {
    raise(PyExc_ValueError, fmt::format("end_effector_offset: expected finite values and a non-zero quaternion, got [{}]",
                                        fmt::join(v, ", ")));
  }
  Pose pose;
  pose.position = Eigen::Vector3f(v[0], v[1], v[2]);
  pose.rotation = Eigen::Quaternionf(v[6] / length, v[3] / length, v[4] / length, v[5] / length);
  return pose;
}

void require_link(const SceneTreeViewer& viewer, const std::string& name) {
  if (!viewer.apparent().link_names.contains(name)) {
    raise(PyExc_ValueError, fmt::format("Link with name '{}' not found in the model.", name));
  }
  // A mocap link is placed by the program, not moved by joints: no chain reaches it.
  const auto& apparent = viewer.apparent();
  const std::uint64_t index = apparent.link_names.at(name);
  if (index < apparent.low_link_maps.size() &&
      apparent.low_link_maps[index].kind == tarvensim_hl::model::link::LowLinkKind::Mocap) {
    raise(PyExc_ValueError, fmt::format("Link '{}' belongs to a mocap body, which no joint moves; "
                                        "an IkChain needs links moved by joints",
                                        name));
  }
}

PyIkChain make_chain(py::handle model_arg, py::handle end_arg, py::handle start_arg, py::handle offset_arg) {
  const auto& scene_model = binding_kit::extract_instance<model::PySceneModel>(model_arg, "model");
  const std::string end_link = binding_kit::extract_name(end_arg, "end_link");
  const std::optional<std::string> start_link =
      start_arg.is_none() ? std::nullopt : std::optional(binding_kit::extract_name(start_arg, "start_link"));
  const std::optional<Pose> offset = offset_argument(offset_arg);

  const SceneTreeViewer viewer(scene_model.model());
  require_link(viewer, end_link);
  if (start_link) require_link(viewer, *start_link);
  auto built = tarvensim_hl::model::chain::LinkChainBuilder{end_link, start_link, offset, viewer}.build();
  if (!built) raise(PyExc_RuntimeError, built.error().message());

  PyIkChain chain;
  chain.chain = std::move(*built);
  chain.model = py::reinterpret_borrow<py::object>(model_arg);
  chain.num_dof_pos = chain.chain.dof_pos_indices.size();
  chain.num_dof_vel = chain.chain.dof_vel_indices.size();
  chain.num_links = chain.chain.links.size();
  return chain;
}

/// What a getter reads that a pipeline stage stores.
enum class Needs { Nothing, Kinematics, Dynamics };

/// A new float32 array (*data.shape, *item), each world's item written by
/// `write(std::span<float>, const LinkChainRef&, const InstanceState&)`.
template <class Write>
py::array_t<float> per_world(const PyIkChain& self, py::handle data, std::vector<std::size_t> item,
                             const Write& write, Needs needs = Needs::Nothing, const char* call = "") {
  const data::PySceneData& scene_data = self.data_of(data);
  const std::string name = std::string("IkChain.") + call;
  if (needs == Needs::Kinematics) elements::require_in_every_world<DofWorldAxes>(scene_data, elements::needs_kinematics(name));
  if (needs == Needs::Dynamics) {
    elements::require_in_every_world<InertiaMatrixBiasForce>(scene_data, elements::needs_dynamics(name));
  }
  const SceneTreeViewer viewer(self.scene_model().model());
  const LinkChainRef chain{viewer, self.chain};
  return scene_data.build_array(std::move(item), [&](std::span<float> out, const InstanceState& world) {
    write(out, chain, world);
  });
}

void write_values(std::span<float> out, const Eigen::VectorXf& values) {
  std::copy(values.data(), values.data() + values.size(), out.begin());
}

/// Row-major: out[r·n + c] = m(r, c).
template <class Matrix>
void write_row_major(std::span<float> out, const Matrix& m) {
  const auto n = static_cast<std::size_t>(m.cols());
  for (Eigen::Index r = 0; r < m.rows(); ++r) {
    for (Eigen::Index c = 0; c < m.cols(); ++c) out[static_cast<std::size_t>(r) * n + static_cast<std::size_t>(c)] = m(r, c);
  }
}

Eigen::Vector3f end_point_argument(py::handle value) {
  const std::size_t shape[] = {3};
  const binding_kit::HeldArray values = binding_kit::float32_of_shape(value, "end_point", shape);
  if (!std::all_of(values.data(), values.data() + 3, [](float x) { return std::isfinite(x); })) {
    raise(PyExc_ValueError, "end_point: expected finite x, y, z");
  }
  return {values.data()[0], values.data()[1], values.data()[2]};
}

py::object get_link(const PyIkChain& self, py::handle index_arg) {
  const std::size_t index = binding_kit::extract_usize(index_arg, "index");
  if (index >= self.num_links) {
    raise(PyExc_IndexError, fmt::format("Index {} out of bounds for chain with {} links", index, self.num_links));
  }
  return model::link_handles(self.model).at(self.chain.links[index]);
}

}  // namespace

const data::PySceneData& PyIkChain::data_of(py::handle data) const {
  const auto& scene_data = binding_kit::extract_instance<data::PySceneData>(data, "data");
  model::require_same_model(scene_model(), scene_data.model_uid);
  return scene_data;
}

void add_ik_chain(py::module_& module) {
  binding_kit::class_<PyIkChain> cls(module, "IkChain", kClassDoc, binding_kit::gc_members<&PyIkChain::model>());
  cls.def(py::init(&make_chain), py::arg("model"), py::arg("end_link"), py::arg("start_link") = py::none(),
          py::arg("end_effector_offset") = py::none(),
          "IkChain(model, end_link, start_link=None, end_effector_offset=None)");
  cls.def_property_readonly(
      "num_links", [](const PyIkChain& self) { return self.num_links; }, "Get the number of links in the IK chain.");
  cls.def_property_readonly(
      "num_dof_pos", [](const PyIkChain& self) { return self.num_dof_pos; },
      "Get the number of DoF positions in the IK chain.");
  cls.def_property_readonly(
      "num_dof_vel", [](const PyIkChain& self) { return self.num_dof_vel; },
      "Get the number of DoF velocities in the IK chain.");
  cls.def("get_link", &get_link, py::arg("index"),
          "get_link($self, index)\nThe chain's link at `index` (base first), the SceneModel's own handle.\n\n"
          "Args:\n    index (int): counted from 0, below num_links.\n\n"
          "Returns:\n    Link: the link.");

  cls.def(
      "get_dof_pos",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {self.num_dof_pos}, [](std::span<float> out, const LinkChainRef& chain,
                                                             const InstanceState& world) {
          write_values(out, chain.get_joint_pos(world));
        });
      },
      py::arg("data"),
      "get_dof_pos($self, data)\nNDArray[float]: (*data.shape, num_dof_pos), the chain's DoF positions."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_dof_vel",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {self.num_dof_vel}, [](std::span<float> out, const LinkChainRef& chain,
                                                             const InstanceState& world) {
          write_values(out, chain.get_joint_vel(world));
        });
      },
      py::arg("data"),
      "get_dof_vel($self, data)\nNDArray[float]: (*data.shape, num_dof_vel), the chain's DoF velocities."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_end_effector_pose",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {7}, [](std::span<float> out, const LinkChainRef& chain,
                                             const InstanceState& world) {
          const Pose pose = chain.get_end_effector_pose(world);
          const std::array<float, 7> values{pose.position.x(), pose.position.y(), pose.position.z(),
                                            pose.rotation.x(), pose.rotation.y(), pose.rotation.z(),
                                            pose.rotation.w()};
          std::ranges::copy(values, out.begin());
        });
      },
      py::arg("data"),
      "get_end_effector_pose($self, data)\nNDArray[float]: (*data.shape, 7), the end effector's world pose "
      "(x, y, z, i, j, k, w)."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_end_effector_vel",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {6}, [](std::span<float> out, const LinkChainRef& chain,
                                             const InstanceState& world) {
          std::ranges::copy(chain.get_end_effector_vel(world), out.begin());
        });
      },
      py::arg("data"),
      "get_end_effector_vel($self, data)\nNDArray[float]: (*data.shape, 6), the end link's angular then linear "
      "velocity (world frame; the offset does not enter)."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_end_effector_jac",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {6, self.num_dof_vel}, [](std::span<float> out, const LinkChainRef& chain,
                                                                const InstanceState& world) {
          write_row_major(out, chain.get_end_effector_jac(world));
        }, Needs::Kinematics, "get_end_effector_jac");
      },
      py::arg("data"),
      "get_end_effector_jac($self, data)\nNDArray[float]: (*data.shape, 6, num_dof_vel), the Jacobian of the end "
      "effector's origin, angular rows first."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_end_point_jac",
      [](const PyIkChain& self, py::handle data, py::handle end_point) {
        self.data_of(data);  // a wrong `data` is reported before a wrong point
        const Eigen::Vector3f point = end_point_argument(end_point);
        return per_world(self, data, {6, self.num_dof_vel}, [&point](std::span<float> out, const LinkChainRef& chain,
                                                                      const InstanceState& world) {
          write_row_major(out, chain.get_end_point_jac(world, point));
        }, Needs::Kinematics, "get_end_point_jac");
      },
      py::arg("data"), py::arg("end_point"),
      "get_end_point_jac($self, data, end_point)\nNDArray[float]: (*data.shape, 6, num_dof_vel), the Jacobian of "
      "`end_point`, given in the end link's frame."
      "\n\nArgs:\n    data (SceneData): the worlds read.\n    end_point (Sequence[float]): the point (x, y, z) in the "
      "end link's frame.");
  cls.def(
      "get_inertia_matrix",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {self.num_dof_vel, self.num_dof_vel},
                         [](std::span<float> out, const LinkChainRef& chain, const InstanceState& world) {
                           write_row_major(out, tarvensim_ik::model::chain_inertia_matrix(chain, world));
                         }, Needs::Dynamics, "get_inertia_matrix");
      },
      py::arg("data"),
      "get_inertia_matrix($self, data)\nNDArray[float]: (*data.shape, num_dof_vel, num_dof_vel), the chain's "
      "joint-space inertia as the last step stored it."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
  cls.def(
      "get_bias_force",
      [](const PyIkChain& self, py::handle data) {
        return per_world(self, data, {self.num_dof_vel}, [](std::span<float> out, const LinkChainRef& chain,
                                                             const InstanceState& world) {
          write_values(out, tarvensim_ik::model::chain_bias_force(chain, world));
        }, Needs::Dynamics, "get_bias_force");
      },
      py::arg("data"),
      "get_bias_force($self, data)\nNDArray[float]: (*data.shape, num_dof_vel), the chain's joint-space bias force "
      "as the last step stored it."
      "\n\nArgs:\n    data (SceneData): the worlds read.");
}

}  // namespace tarvensim_python::ik
