// The editing methods of a world draft: attaching another world, adding a ground
// plane and copying. Each works on native records: the draft is converted, edited as
// a record and, on success only, rebuilt from it.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <Eigen/Geometry>
#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/recorded_class.hpp"
#include "velkora_scene_descriptor/instance.hpp"
#include "vsd/argument_values.hpp"
#include "vsd/draft_objects.hpp"
#include "vsd/extra_members.hpp"

namespace tarvensim_python::vsd {

namespace {

namespace py = pybind11;
using descriptor::World;
using descriptor::multibody::geom::Geometry;
using descriptor::multibody::hierarchy::Hierarchy;
using descriptor::multibody::hierarchy::Placement;

constexpr const char* kAttachDoc =
    "attach($self, other, self_link_name=None, other_link_name=None, other_translation=None, other_rotation=None, "
    "other_prefix=None, other_suffix=None)\n\n"
    "Attach another world into this world.\n\n"
    "The base directory for resolving relative asset paths is derived from each\n"
    "world's `source_path` (set by `from_file`).\n\n"
    "Args:\n"
    "    other (World): The world to attach (cloned internally).\n"
    "    self_link_name (str, optional): Link in this world to attach to.\n"
    "        If None, merge at root level.\n"
    "    other_link_name (str, optional): Extract only this subtree from `other`.\n"
    "    other_translation (list[float], optional): Translation [x, y, z] to apply to `other`.\n"
    "    other_rotation (list[float], optional): Rotation quaternion [x, y, z, w] to apply to\n"
    "        `other`.\n"
    "    other_prefix (str, optional): Prefix to add to names in `other`.\n"
    "    other_suffix (str, optional): Suffix to add to names in `other`.\n\n"
    "Returns:\n"
    "    World: This world (for chaining).";
constexpr const char* kAddGroundPlaneDoc =
    "add_ground_plane($self, height)\n\n"
    "Add a ground plane to the scene.\n\n"
    "Creates an InfinitePlane geometry at the specified height for collision.\n\n"
    "Args:\n"
    "    height (float): The Z-coordinate of the ground plane.";
constexpr const char* kDeepcopyDoc = "deepcopy($self)\n\nDeep copy this world.";

/// None, or a sequence of exactly N numbers; any other value is refused naming the
/// argument.
template <std::size_t N>
std::optional<std::array<float, N>> optional_numbers(py::handle value, std::string_view name) {
  if (value.is_none()) return std::nullopt;
  const auto items = argument_items(value, name);
  if (items.size() != N) {
    binding_kit::with_argument_name(name, [&] {
      binding_kit::throw_type_error(fmt::format("Expected array of length {}, got {}", N, items.size()));
    });
  }
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = argument_value<float>(items[i], name);
  return out;
}

/// q / |q| of [x, y, z, w]; a zero or non-finite norm is refused like a stored
/// quaternion's.
Eigen::Quaternionf unit_rotation(const std::array<float, 4>& xyzw) {
  const Eigen::Quaternionf given(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
  return Kind<Eigen::Quaternionf>::from_storage(Kind<Eigen::Quaternionf>::into_storage(given));
}

/// Replaces every slot of `self` by those of `fresh`; the old objects are released
/// after the borrow ends (releasing may run Python code that reads `self`).
void take_slots(Draft<World>& self, py::object fresh) {
  auto& incoming = fresh.cast<Draft<World>&>();
  {
    binding_kit::ExclusiveBorrow borrow(self.flag);
    std::swap(self.slots, incoming.slots);
  }
  fresh = py::object();
}

py::object attach(py::object self, py::handle other, py::handle self_link_name, py::handle other_link_name,
                  py::handle other_translation, py::handle other_rotation, py::handle other_prefix,
                  py::handle other_suffix) {
  if (!is_instance<World>(other)) {
    binding_kit::with_argument_name("other", [&] { binding_kit::throw_cannot_convert(other, "World"); });
  }
  const auto link = argument_value<std::optional<std::string>>(self_link_name, "self_link_name");
  const auto subtree = argument_value<std::optional<std::string>>(other_link_name, "other_link_name");
  const auto translation = optional_numbers<3>(other_translation, "other_translation");
  const auto rotation = optional_numbers<4>(other_rotation, "other_rotation");
  const auto prefix = argument_value<std::optional<std::string>>(other_prefix, "other_prefix");
  const auto suffix = argument_value<std::optional<std::string>>(other_suffix, "other_suffix");
  // Refused before anything changes: a zero rotation would place the other world
  // with NaN.
  const Eigen::Quaternionf unit = rotation ? unit_rotation(*rotation) : Eigen::Quaternionf::Identity();

  descriptor::instance::VsdInstance instance(draft_to_native<World>(other));
  instance.link_name = subtree;
  instance.prefix = prefix;
  instance.suffix = suffix;
  if (translation || rotation) {
    const Eigen::Vector3f t = translation ? Eigen::Vector3f((*translation)[0], (*translation)[1], (*translation)[2])
                                          : Eigen::Vector3f::Zero();
    instance.transform = Placement{unit, t};
  }
  if (auto applied = instance.apply_options(); !applied) throw std::runtime_error(applied.error());

  World world = draft_to_native<World>(self);
  const std::optional<std::string_view> under = link ? std::optional<std::string_view>(*link) : std::nullopt;
  if (auto attached = descriptor::instance::attach_vsd(world, under, std::move(instance).into_world()); !attached) {
    throw std::runtime_error(attached.error());
  }
  take_slots(self.cast<Draft<World>&>(), draft_object(world));
  return self;
}

/// Appends the plane "ground_{n}" (n the number of world-level geometries) to the
/// stored geometry list of the world's hierarchy.
void add_ground_plane(Draft<World>& self, py::handle height) {
  const float z = argument_value<float>(height, "height");
  binding_kit::ExclusiveBorrow borrow(self.flag);
  auto& hierarchy = std::get<field_index<World>("hierarchy")>(self.slots).cast<Draft<Hierarchy>&>();
  py::object geoms;
  {
    binding_kit::SharedBorrow reading(hierarchy.flag);
    geoms = std::get<field_index<Hierarchy>("geoms")>(hierarchy.slots);
  }
  Geometry plane{};
  plane.name = fmt::format("ground_{}", py::len(geoms));
  plane.shape = descriptor::multibody::geom::ShapeType::InfinitePlane;
  plane.position = Eigen::Vector3f(0.0f, 0.0f, z);
  geoms.attr("append")(draft_object(plane));
}

ValueOf<World> deepcopy(py::handle self) { return draft_object(draft_to_native<World>(self)); }

}  // namespace

void ExtraMembers<World>::add(binding_kit::class_<Draft<World>>& cls) {
  py::options options;
  options.disable_function_signatures();
  auto optional = [](const char* name) { return py::arg_v(name, py::none(), "None"); };
  cls.def("attach", &attach, py::arg("other"), optional("self_link_name"), optional("other_link_name"),
          optional("other_translation"), optional("other_rotation"), optional("other_prefix"),
          optional("other_suffix"), kAttachDoc);
  cls.def("add_ground_plane", &add_ground_plane, py::arg("height"), kAddGroundPlaneDoc);
  cls.def("deepcopy", &deepcopy, kDeepcopyDoc);
}

}  // namespace tarvensim_python::vsd
