/*
 * Binds the Python class Geom, a handle made of a SceneModel and an index. Static properties are
 * read from the compiled model through a view that is built anew for each access. Calls that take
 * a SceneData first check that it belongs to the same model, then run a small function for each
 * selected world to fill or consume one row. Velocities are derived from the motion of the owning
 * link, and friction belongs to the geometry's material. New handles are created as the subclass
 * that fits the shape.
 */
#include "elements/geom/geom.hpp"

#include <array>
#include <optional>
#include <string>

#include <Eigen/Core>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_lists.hpp"
#include "elements/element_support.hpp"
#include "elements/geom/geom_bounds.hpp"
#include "elements/geom/geom_subclasses.hpp"
#include "elements/geom/hfield.hpp"
#include "elements/geom/shape_value.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

namespace {

using tarvensim_core::data::InstanceState;
using tarvensim_core::model::collider::PhysMaterials;
using tarvensim_hl::model::SceneTreeViewer;

// The view is a temporary, so the returned reference depends on the record living in the model and
// not in the view.
const velkora_scene_descriptor::multibody::geom::Geometry& record_of(const PyGeom& geom) {
  return geom.view().geom.geometry;
}

// Allocates a fresh array each time, which is what makes the array properties below independent
// copies.
py::array_t<float> float_array(std::initializer_list<float> values) {
  py::array_t<float> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

py::object link_of(const PyGeom& geom) {
  const auto owner = geom.view().geom.owner;
  const model::KindHandles links = model::link_handles(geom.model);
  // The optional is tested before it is read. A geometry without an owner, or with an owner number
  // outside the link list, gives None.
  if (!owner || *owner >= links.size()) return py::none();
  // Comes from the model's handle list, so no separate link object is made here.
  return links[*owner];
}

py::object body_of(const PyGeom& geom) {
  const auto view = geom.view();
  if (!view.geom.owner) return py::none();
  // A geometry names only its link, so the body is found in two steps: geometry to link, then link
  // to body. An owner outside the link table throws here, whereas a body number outside the body
  // list gives None below.
  const std::uint64_t body = view.apparent.links.at(*view.geom.owner).body;
  const model::KindHandles bodies = body_handles(geom.model);
  if (body >= bodies.size()) return py::none();
  return bodies[body];
}

py::array_t<float> get_pose(const PyGeom& geom, binding_kit::SceneDataArg data) {
  const auto& scene_data = geom.data_argument(data);
  const auto view = geom.view();
  // The view is built once, outside the loop over worlds, and captured by reference; only the pose
  // itself differs between worlds.
  return scene_data.build_array({7}, [&view](std::span<float> out, const InstanceState& world) {
    const auto pose = view.get_pose(world);
    const auto& q = pose.rotation;
    // The row is written out component by component, with w last, to match the order x, y, z, i,
    // j, k, w used for poses throughout the bindings shown to Python.
    const std::array<float, 7> row{pose.position.x(), pose.position.y(), pose.position.z(), q.x(), q.y(), q.z(),
                                   q.w()};
    std::copy(row.begin(), row.end(), out.begin());
  });
}

/// The link a geometry is attached to; none for a world geometry.
std::optional<tarvensim_hl::model::link::LinkView> owner_link(const tarvensim_hl::model::collider::GeometryView& view) {
  // The empty optional lets the velocity function treat a world geometry as standing still,
  // without a special case in its caller.
  if (!view.geom.owner) return std::nullopt;
  return SceneTreeViewer(view.model).link(*view.geom.owner);
}

/// (angular velocity, linear velocity of the geometry origin) in world axes; zero
/// for a world geometry. The origin moves with v + ω × (R·p), p its place in the link.
std::pair<Eigen::Vector3f, Eigen::Vector3f> velocity(const std::optional<tarvensim_hl::model::link::LinkView>& link,
                                                     const Eigen::Vector3f& position, const InstanceState& world) {
  // A world geometry has no link to move it, so both parts are zero in every world.
  if (!link) return {Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero()};
  // The link's six values are angular first and linear second, the opposite of the velocity block
  // of a FloatingBase.
  const std::array<float, 6> vel = link->get_vel(world);
  const Eigen::Vector3f omega(vel[0], vel[1], vel[2]);
  const Eigen::Vector3f v(vel[3], vel[4], vel[5]);
  // The position is given in link axes and is rotated into world axes, because the cross product
  // needs both vectors in one frame.
  const Eigen::Vector3f r = link->get_pose(world).rotation * position;
  // With omega (0, 0, 2), r (1, 0, 0) and a link at rest linearly, the origin moves with (0, 2,
  // 0). The angular part is the same at every point of a rigid link.
  return {omega, v + omega.cross(r)};
}

// The flag picks which half of the pair is returned; both halves are computed either way.
template <bool Linear>
py::array_t<float> get_velocity(const PyGeom& geom, binding_kit::SceneDataArg data) {
  const auto& scene_data = geom.data_argument(data);
  const auto view = geom.view();
  const auto link = owner_link(view);
  // Copied from the model once per call: the place of the geometry in its link is static and
  // shared by all worlds.
  const Eigen::Vector3f position = view.geom.geometry.position;
  return scene_data.build_array({3}, [&link, &position](std::span<float> out, const InstanceState& world) {
    const auto [omega, v] = velocity(link, position, world);
    const Eigen::Vector3f& value = Linear ? v : omega;
    std::copy(value.data(), value.data() + 3, out.begin());
  });
}

py::array_t<float> get_friction_override(const PyGeom& geom, binding_kit::SceneDataArg data) {
  const auto& scene_data = geom.data_argument(data);
  const auto view = geom.view();
  // Friction is stored per material, so the geometry's low-level map is used to find the material
  // number.
  const std::uint64_t material = view.apparent.geom_low_maps.at(view.index).material_index;
  const auto& model_materials = view.model.store().get<PhysMaterials>();
  return scene_data.build_array({3}, [&](std::span<float> out, const InstanceState& world) {
    const PhysMaterials* own = world.try_get<PhysMaterials>();
    // A world that has its own material table is read from that table alone; otherwise the model's
    // table applies. The choice is made separately for each world, so one call can mix both
    // sources.
    const auto& friction = (own != nullptr ? *own : model_materials).materials.at(material).friction;
    std::copy(friction.data(), friction.data() + 3, out.begin());
  });
}

void set_friction_override(const PyGeom& geom, binding_kit::SceneDataArg data, binding_kit::ArrayLikeArg friction) {
  const auto& scene_data = geom.data_argument(data);
  const std::size_t item[] = {3};
  // OneForAll accepts a single (3,) item for all selected worlds in addition to one row per world;
  // values.per_world then tells write_rows which of the two it was given.
  const binding_kit::ArrayArgument values =
      world_array(scene_data, friction, "friction", item, binding_kit::Broadcast::OneForAll);
  const auto view = geom.view();
  scene_data.write_rows(values.values(), 3, values.per_world, [&view](InstanceState& world, std::span<const float> row) {
    // The override is written to the world's data and not to the model, so other worlds keep their
    // friction.
    view.set_friction_override(world, {row[0], row[1], row[2]});
  });
}

constexpr const char* kClassDoc = R"(The Geom object is the handle of one geometry of a SceneModel.

It reads the geometry's static description from the compiled model and, given a
SceneData, its pose, velocities, friction and bounding box in every world. Each
geometry is an object of the subclass that matches its shape (GeomSphere,
GeomCuboid, GeomHField, ...).
)";

}  // namespace

tarvensim_hl::model::collider::GeometryView PyGeom::view() const {
  // The handle stores no view, only the model and the index, and looks the geometry up again on
  // each call.
  return SceneTreeViewer(scene_model().model()).geom(index);
}

data::PySceneData& PyGeom::data_argument(binding_kit::SceneDataArg data) const {
  // The namespace qualifier is needed: inside the member function, the plain name would find this
  // member and not the shared helper.
  return elements::data_argument(data, scene_model());
}

py::object new_geom_object(const py::object& model, std::size_t index) {
  // A plain handle is made first just to read the shape, since the shape decides which subclass
  // the final object gets.
  const PyGeom base{model, index};
  return new_geom_subclass_object(base, record_of(base).shape);
}

void add_geom(py::module_& module) {
  // The model reference held by each handle is named for the garbage collector, as in the other
  // handle classes.
  binding_kit::class_<PyGeom> cls(module, "Geom", kClassDoc, binding_kit::gc_members<&PyGeom::model>());
  cls.def_readonly("model", &PyGeom::model, "SceneModel: The scene model that this geom belongs to.");
  cls.def_readonly("index", &PyGeom::index, "int: The index of the geom in the :func:`tarvensim.SceneModel.geoms`.");
  cls.def_property_readonly(
      "name", [](const PyGeom& g) { return record_of(g).name; }, "Optional[str]: The geom's name, or None.");
  cls.def_property_readonly("body", &body_of,
                            "Optional[Body]: The body that owns the geom's link; None for a world geom.");
  cls.def_property_readonly("link", &link_of, "Optional[Link]: The link the geom is attached to; None for a world geom.");
  cls.def_property_readonly(
      "size",
      [](const PyGeom& g) {
        // Only the three stored parameters are returned. A size override written to a world does
        // not show up here, because no world is consulted.
        const auto& s = record_of(g).size;
        return float_array({s[0], s[1], s[2]});
      },
      "NDArray[float]: The model's size parameters (3,) as stored (sphere [radius, 0, 0], capsule and\n"
      "cylinder [radius, half_height, 0], cuboid and ellipsoid the half-extents, plane [half_x, half_y, 0]).\n"
      "A new copy on every read: writing into it changes no size. A sphere, capsule, cylinder,\n"
      "cuboid or ellipsoid takes sizes per world with set_size_override(data, size).");
  cls.def_property_readonly(
      "shape", [](const PyGeom& g) { return shape_value(record_of(g).shape); }, "Shape: The geom's shape kind.");
  cls.def_property_readonly(
      "local_pose",
      [](const PyGeom& g) {
        // Position and orientation come from the static record, so this pose needs no SceneData,
        // unlike get_pose.
        const auto& r = record_of(g);
        const auto& q = r.orientation;
        return float_array({r.position.x(), r.position.y(), r.position.z(), q.x(), q.y(), q.z(), q.w()});
      },
      "NDArray[float]: [x, y, z, i, j, k, w] relative to the parent link (to the world for a world geom).\n"
      "A new copy on every read: writing into it moves nothing.");
  cls.def_property_readonly(
      "margin", [](const PyGeom& g) { return record_of(g).margin; }, "float: The contact margin.");
  cls.def_property_readonly(
      "gap", [](const PyGeom& g) { return record_of(g).gap; }, "float: The contact gap.");
  cls.def_property_readonly(
      "collision_group", [](const PyGeom& g) { return record_of(g).collision_mask.collide_group; },
      "int: The collision group bits.");
  // A geom with group 1 and affinity 2 may collide with one of group 2 and affinity 0: 1 & 0 is 0,
  // but 2 & 2 is not.
  cls.def_property_readonly(
      "collision_affinity", [](const PyGeom& g) { return record_of(g).collision_mask.collide_with; },
      "int: The collision affinity bits. Two geoms may collide when (group1 & affinity2) != 0 or\n"
      "(affinity1 & group2) != 0.");
  // Derived from the collider count of the model's view, not from the collision group or affinity
  // bits.
  cls.def_property_readonly(
      "visual_only", [](const PyGeom& g) { return g.view().collider_count == 0; },
      "bool: True when the geom produced no low-level collider.");
  cls.def_property_readonly(
      "hfield",
      [](const PyGeom& g) -> py::object {
        // The shape is tested first, so hfield_of_geom is called only for a height-field geometry.
        if (record_of(g).shape != velkora_scene_descriptor::multibody::geom::ShapeType::HField) return py::none();
        return hfield_of_geom(g);
      },
      "Optional[HField]: The height field of a height-field geom; None otherwise.");

  cls.def("get_pose", &get_pose, py::arg("data"),
          "get_pose($self, data)\nfloat32 (*data.shape, 7): the world pose [x, y, z, i, j, k, w] in each world.");
  // Both velocity getters are instances of one template, so they share the ownership and data
  // checks.
  cls.def("get_linear_velocity", &get_velocity<true>, py::arg("data"),
          "get_linear_velocity($self, data)\nfloat32 (*data.shape, 3): the world linear velocity of the geom origin.");
  cls.def("get_angular_velocity", &get_velocity<false>, py::arg("data"),
          "get_angular_velocity($self, data)\nfloat32 (*data.shape, 3): the world angular velocity.");
  cls.def("get_friction_override", &get_friction_override, py::arg("data"),
          "get_friction_override($self, data)\nfloat32 (*data.shape, 3): the friction [slide, spin, roll] in effect\n"
          "for the geom's material in each world.");
  cls.def("set_friction_override", &set_friction_override, py::arg("data"), py::arg("friction"),
          "set_friction_override($self, data, friction)\nWrites a friction override [slide, spin, roll] for the\n"
          "geom's material: (3,) for every world or one row per world. Every geom sharing the material sees it.\n"
          "If any friction component is negative, NaN, or infinite, the override will be ignored.");
  // The bounding box methods are added to the same class object, so each subclass of Geom inherits
  // them.
  add_bound_methods(cls);
}

}  // namespace tarvensim_python::elements::geom
