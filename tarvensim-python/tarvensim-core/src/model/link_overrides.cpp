/*
 * Adds the setters that change one link's mass properties in the selected worlds. Each builds a
 * LinkTarget first, which checks the data argument against the link's model, then reads its
 * arrays, and last runs one write_zipped that pairs worlds with values. The change itself goes
 * through the link's view. Only the principal-inertia setter filters values here, since its
 * quaternion has to be normalised before the view sees it.
 */
#include "model/link_overrides.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include <Eigen/Geometry>

#include "binding_kit/array_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "elements/world_rows.hpp"
#include "elements/world_values.hpp"
#include "internal/rows.hpp"
#include "model/link_target.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

namespace {

using tarvensim_core::data::InstanceState;

/// (x, y, z, w) divided by its norm when all four are finite and x² + y² + z² + w²
/// ≥ 1e-12; nothing otherwise. The sum is taken in double precision so that large
/// finite components do not overflow it.
std::optional<Eigen::Quaternionf> unit_quaternion(const std::array<float, 4>& q) {
  double squared = 0.0;
  for (const float v : q) {
    // Needed before the sum is used: a NaN would slip past the threshold below, because NaN
    // compares false with everything.
    if (!std::isfinite(v)) return std::nullopt;
    // A component of 1e20f squares to 1e40, beyond the float range of about 3.4e38 but well inside
    // that of double.
    squared += static_cast<double>(v) * v;
  }
  // The limit applies to the squared norm, so the smallest accepted norm is about 1e-6. (0, 0, 0,
  // 1e-7) sums to 1e-14 and is refused.
  if (squared < static_cast<double>(1e-12f)) return std::nullopt;
  const double norm = std::sqrt(squared);
  // The division runs in double and is rounded to float once.
  const auto unit = [norm](float v) { return static_cast<float>(v / norm); };
  // Eigen's constructor takes w first while q holds it last: (0, 0, 0, 2) becomes Quaternionf(1,
  // 0, 0, 0).
  return Eigen::Quaternionf(unit(q[3]), unit(q[0]), unit(q[1]), unit(q[2]));
}

void set_mass(const PyLink& link, binding_kit::SceneDataArg data_arg, binding_kit::ArrayLikeArg mass) {
  // Has to come first, because reading the values needs target.data to know the selected worlds.
  const LinkTarget target(link, data_arg);
  const elements::WorldValues values = elements::world_values(target.data, mass, "mass", true);
  target.data.write_zipped([&](InstanceState& world, float value) { target.view.override_mass(world, value); },
                           values.slice(target.data.num_selected()));
}

void set_center_of_mass(const PyLink& link, binding_kit::SceneDataArg data_arg,
                        binding_kit::ArrayLikeArg center_of_mass) {
  const LinkTarget target(link, data_arg);
  // The shape of one world's entry. With OneForAll a lone (3,) array may stand for all worlds.
  const std::size_t item[] = {3};
  const binding_kit::ArrayArgument values =
      elements::world_array(target.data, center_of_mass, "center_of_mass", item, binding_kit::Broadcast::OneForAll);
  const auto body = [&](InstanceState& world, std::span<const float> row) {
    target.view.override_center_of_mass(world, vector3_of(row));
  };
  // The generic lambda takes whichever row type with_rows supplies, as the array may hold one row
  // per world or a single row for all of them.
  internal::with_rows(values.values(), 3, values.per_world, target.data.num_selected(),
                      [&](auto rows) { target.data.write_zipped(body, std::move(rows)); });
}

void set_inertia(const PyLink& link, binding_kit::SceneDataArg data_arg, binding_kit::ArrayLikeArg inertia) {
  const LinkTarget target(link, data_arg);
  // The item length 6 must match both rows<6> and the array type the lambda takes.
  const elements::WorldRows rows = elements::world_rows(target.data, inertia, "inertia", 6);
  target.data.write_zipped(
      [&](InstanceState& world, const std::array<float, 6>& row) { target.view.override_inertia(world, row); },
      rows.rows<6>(target.data.num_selected()));
}

/// I = R·diag(m)·Rᵀ with R the normalised quaternion's rotation (principal axes into
/// link axes), through the inertia checks. A world takes both arguments or neither.
void set_principal_inertia(const PyLink& link, binding_kit::SceneDataArg data_arg,
                           binding_kit::ArrayLikeArg principal_moments, binding_kit::ArrayLikeArg principal_axes) {
  const LinkTarget target(link, data_arg);
  // Both arrays are read before the first write, so an error raised for principal_axes leaves the
  // worlds unchanged even when the moments were fine.
  const elements::WorldRows moments = elements::world_rows(target.data, principal_moments, "principal_moments", 3);
  const elements::WorldRows axes = elements::world_rows(target.data, principal_axes, "principal_axes", 4);
  const std::size_t count = target.data.num_selected();
  // Shared by both branches, so that moments and quaternion reach the view in a single call and
  // neither is applied alone.
  const auto apply = [&](InstanceState& world, const std::array<float, 3>& m, const Eigen::Quaternionf& q) {
    target.view.override_principal_inertia(world, vector3_of(m), q);
  };
  if (axes.per_world) {
    // Each world's quaternion is checked on its own; an invalid one skips that world.
    target.data.write_zipped(
        [&](InstanceState& world, const std::array<float, 3>& m, const std::array<float, 4>& a) {
          if (const auto q = unit_quaternion(a)) apply(world, m, *q);
        },
        moments.rows<3>(count), axes.rows<4>(count));
    return;
  }
  // One quaternion for all worlds, checked and normalised once; an invalid one
  // changes no world (the moments' row count is still checked).
  const std::optional<Eigen::Quaternionf> q = unit_quaternion(axes.rows<4>(1)[0]);
  // The test of q sits inside the body because an early return on an invalid quaternion would skip
  // the row-count check.
  target.data.write_zipped(
      [&](InstanceState& world, const std::array<float, 3>& m) {
        if (q) apply(world, m, *q);
      },
      moments.rows<3>(count));
}

}  // namespace

void add_link_overrides(binding_kit::class_<PyLink>& cls) {
  cls.def("set_mass_override", &set_mass, py::arg("data"), py::arg("mass"),
          "set_mass_override($self, data, mass)\n\nSets the link's mass per world, keeping the centre of mass and "
          "the inertia about it; `mass` has shape () for all worlds or (*data.shape,) for one per world. A "
          "non-positive or non-finite mass, a mocap link and a link fixed to the world are ignored.");
  cls.def("set_center_of_mass_override", &set_center_of_mass, py::arg("data"), py::arg("center_of_mass"),
          "set_center_of_mass_override($self, data, center_of_mass)\n\nSets the link's centre of mass per world, "
          "in the link frame, keeping the mass and the inertia about the centre; `center_of_mass` has shape (3,) "
          "for all worlds or (*data.shape, 3) for one per world. Non-finite components (NaN or infinity), a mocap "
          "link and a link fixed to the world are ignored.");
  cls.def("set_inertia_override", &set_inertia, py::arg("data"), py::arg("inertia"),
          "set_inertia_override($self, data, inertia)\n\nSets the link's rotational inertia about its centre of "
          "mass per world, link frame, not mass-normalised: [Ixx, Iyy, Izz, Ixy, Ixz, Iyz] (the entries of the "
          "matrix); `inertia` has shape (6,) for all worlds or (*data.shape, 6) for one per world. An invalid "
          "tensor is ignored in its world: a valid one is finite, with positive principal moments that satisfy "
          "the rigid-body triangle inequalities (each at most the sum of the other two). A mocap link and a link "
          "fixed to the world are ignored.");
  // The public order [i, j, k, w] is the index order unit_quaternion reads, so the two have to
  // change together.
  cls.def("set_principal_inertia_override", &set_principal_inertia, py::arg("data"), py::arg("principal_moments"),
          py::arg("principal_axes"),
          "set_principal_inertia_override($self, data, principal_moments, principal_axes)\n\nA write convenience "
          "over set_inertia_override: sets the inertia I = R · diag(principal_moments) · Rᵀ, R being the "
          "normalised quaternion principal_axes [i, j, k, w] that rotates principal-frame vectors into the link "
          "frame. `principal_moments` has shape (3,) or (*data.shape, 3), `principal_axes` (4,) or "
          "(*data.shape, 4); the two broadcast independently. A world for which either is invalid (non-finite or "
          "zero quaternion, moments that are not positive or break the triangle inequalities) takes neither.");
}

}  // namespace tarvensim_python::model
