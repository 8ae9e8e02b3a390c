#include "elements/site/site.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "elements/world_requirements.hpp"
#include "elements/world_values.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_hl/sites/site_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::pipeline::forward::DofWorldAxes;
using tarvensim_sites::model::SiteModel;
using tarvensim_sites::model::SiteView;

const tarvensim_sites::model::Site& site_record(const PySite& site) {
  const auto& sites = site.model.cast<const model::PySceneModel&>().model().store().get<SiteModel>().sites;
  if (site.index >= sites.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", sites.size(), site.index));
  }
  return sites[site.index];
}

SiteView site_view(const PySite& site) {
  const auto& store = site.model.cast<const model::PySceneModel&>().model().store();
  return SiteView{site_record(site), store.get<tarvensim_hl::model::apparent::ApparentModel>(),
                  store.get<tarvensim_core::model::scene::LowPhyScene>()};
}

py::object parent_link(const PySite& site) {
  const std::optional<std::uint64_t> link = site_record(site).link;
  if (!link) return py::none();
  const model::KindHandles links = model::link_handles(site.model);
  if (*link >= links.size()) {
    tarven_utils::fault(fmt::format("index out of bounds: the len is {} but the index is {}", links.size(), *link));
  }
  return links[*link];
}

py::array_t<float> local_pos(const PySite& site) {
  const Eigen::Vector3f& p = site_record(site).descriptor.position;
  py::array_t<float> out(3);
  for (int i = 0; i < 3; ++i) out.mutable_at(i) = p[i];
  return out;
}

py::array_t<float> local_quat(const PySite& site) {
  const Eigen::Quaternionf& q = site_record(site).descriptor.orientation;
  py::array_t<float> out(4);
  const float values[] = {q.x(), q.y(), q.z(), q.w()};
  for (int i = 0; i < 4; ++i) out.mutable_at(i) = values[i];
  return out;
}

py::array_t<std::int64_t> dof_vel_indices(const PySite& site) {
  const std::vector<std::uint64_t> indices = site_view(site).dof_vel_indices();
  py::array_t<std::int64_t> out(static_cast<py::ssize_t>(indices.size()));
  for (std::size_t i = 0; i < indices.size(); ++i) out.mutable_at(i) = static_cast<std::int64_t>(indices[i]);
  return out;
}

/// Runs `write(out, transform)` per selected world into a float32 array (*shape, *item).
template <class Write>
py::array_t<float> per_world(const PySite& site, binding_kit::SceneDataArg data, std::vector<std::size_t> item,
                             Write write) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(site.model));
  const SiteView view = site_view(site);
  return scene_data.build_array(std::move(item), [&](std::span<float> out, const InstanceState& world) {
    write(out, view.get_world_transform(world));
  });
}

py::array_t<float> get_position(const PySite& site, binding_kit::SceneDataArg data) {
  return per_world(site, data, {3}, [](std::span<float> out, const auto& transform) {
    for (int i = 0; i < 3; ++i) out[i] = transform.translation[i];
  });
}

py::array_t<float> get_rotation_mat(const PySite& site, binding_kit::SceneDataArg data) {
  return per_world(site, data, {3, 3}, [](std::span<float> out, const auto& transform) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) out[3 * r + c] = transform.rotation(r, c);
    }
  });
}

py::array_t<float> get_pose(const PySite& site, binding_kit::SceneDataArg data) {
  return per_world(site, data, {7}, [](std::span<float> out, const auto& transform) {
    for (int i = 0; i < 3; ++i) out[i] = transform.translation[i];
    const std::array<float, 4> q = quaternion_of(transform.rotation);
    for (int i = 0; i < 4; ++i) out[3 + i] = q[i];
  });
}

py::array_t<float> get_jacobian(const PySite& site, binding_kit::SceneDataArg data) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(site.model));
  const SiteView view = site_view(site);
  const std::size_t k = view.dof_vel_indices().size();
  require_in_every_world<DofWorldAxes>(scene_data, needs_kinematics("Site.get_jacobian"));
  return scene_data.build_array({6, k}, [&](std::span<float> out, const InstanceState& world) {
    const auto [columns, count] = view.get_jacobian(world);
    if (count != k || static_cast<std::size_t>(columns.cols()) != k) {
      tarven_utils::fault("Incompatible shape for transposition.");
    }
    for (std::size_t r = 0; r < 6; ++r) {
      for (std::size_t c = 0; c < k; ++c) {
        out[r * k + c] = columns(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
      }
    }
  });
}

}  // namespace

std::array<float, 4> quaternion_of(const Eigen::Matrix3f& r) {
  const float trace = r(0, 0) + r(1, 1) + r(2, 2);
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    return {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, s / 4.0f};
  }
  if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2));
    return {-s / 4.0f, -(r(0, 1) + r(1, 0)) / s, -(r(0, 2) + r(2, 0)) / s, (r(1, 2) - r(2, 1)) / s};
  }
  if (r(1, 1) > r(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2));
    return {-(r(0, 1) + r(1, 0)) / s, -s / 4.0f, -(r(1, 2) + r(2, 1)) / s, (r(2, 0) - r(0, 2)) / s};
  }
  const float s = 2.0f * std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1));
  return {-(r(0, 2) + r(2, 0)) / s, -(r(1, 2) + r(2, 1)) / s, -s / 4.0f, (r(0, 1) - r(1, 0)) / s};
}

void add_site(py::module_& module) {
  binding_kit::class_<PySite> cls(module, "Site",
                                  "The Site object represents a reference point or marker in the scene.",
                                  binding_kit::gc_members<&PySite::model>());
  cls.def_property_readonly(
      "model", [](const PySite& site) -> binding_kit::SceneModelArg { return site.model; },
      "The model that this site belongs to.");
  cls.def_readonly("index", &PySite::index, "int: The index of the site in the site list.");
  cls.def_property_readonly(
      "name", [](const PySite& s) { return site_record(s).descriptor.name; },
      "Optional[str]: The site's name, or None.");
  cls.def_property_readonly("parent_link", &parent_link,
                            "Optional[Link]: The link the site is fixed to; None for a site fixed to the world.");
  cls.def_property_readonly("local_pos", &local_pos, "NDArray[float32]: (3,), the position in the parent frame.\n"
                            "A new copy on every read: writing into it moves nothing.");
  cls.def_property_readonly("local_quat", &local_quat,
                            "NDArray[float32]: (4,), the orientation in the parent frame as [i, j, k, w].\n"
                            "A new copy on every read: writing into it turns nothing.");
  cls.def_property_readonly("dof_vel_indices", &dof_vel_indices,
                            "NDArray[int64]: (k,), the velocity DoFs that move the site, from its link to the root.\n"
                            "A new copy on every read.");
  cls.def("get_pose", &get_pose, py::arg("data"),
          "get_pose($self, data)\nThe world pose per world: (*data.shape, 7), rows [x, y, z, i, j, k, w].");
  cls.def("get_position", &get_position, py::arg("data"),
          "get_position($self, data)\nThe world position per world: (*data.shape, 3).");
  cls.def("get_rotation_mat", &get_rotation_mat, py::arg("data"),
          "get_rotation_mat($self, data)\nThe world rotation matrix per world: (*data.shape, 3, 3).");
  cls.def("get_jacobian", &get_jacobian, py::arg("data"),
          "get_jacobian($self, data)\nThe Jacobian per world: (*data.shape, 6, k); rows 0-2 angular, 3-5 linear,\n"
          "column j for the DoF at entry j of dof_vel_indices.");
}

}  // namespace tarvensim_python::elements
