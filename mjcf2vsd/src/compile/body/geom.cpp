/*
 * Converts a parsed collision or visual geom into a geometry record. The main compile function
 * checks references, then derives pose and size, contact model and colour, and fills the record
 * only once all of these have succeeded. The pose step is also callable by itself and handles both
 * ways of placing a geom: a position with an orientation, or a pair of end points.
 */
#include "mjcf2vsd/compile/body/geom.hpp"

#include <tarven_utils/fault.hpp>

#include <algorithm>

namespace mjcf2vsd::compile::body::geom {

namespace {

namespace vsd = velkora_scene_descriptor;
using mjcf_parser::model::GeomType;
using vsd::multibody::geom::ShapeType;

// Serves both as the fallback colour and as the mark for "no colour chosen" in render_color, so
// changing it changes which geoms take their material's colour.
constexpr std::array<float, 4> DEFAULT_RGBA{0.5f, 0.5f, 0.5f, 1.0f};

// Reads v[0] to v[2]; the caller must pass a pointer to at least three floats.
Eigen::Vector3f vector3(const float* v) { return Eigen::Vector3f(v[0], v[1], v[2]); }

// Runs before anything else in compile, since mesh and hfield are later moved into the result with
// no further check. A missing reference goes to fault and not into the returned Result.
void check_references(const mjcf_parser::model::Geom& geom) {
  if (geom.type_ == GeomType::hfield && !geom.hfield) tarven_utils::fault("HField geometry must have a hfield attribute");
  if (geom.type_ == GeomType::mesh && !geom.mesh) tarven_utils::fault("Mesh geometry must have a mesh attribute");
  if (geom.type_ == GeomType::sdf && !geom.mesh) tarven_utils::fault("SDF geometry must have a mesh attribute");
}

// Hard contact, or the soft model of solref (t, d) and solimp written over their defaults.
common::Result<vsd::force::ConstraintForceModel> contact_model(const mjcf_parser::model::Geom& geom) {
  // A hard contact skips the soft parameters entirely, so solref and solimp are not even validated
  // for it.
  if (geom._hard.value_or(false)) return vsd::force::Hard{geom._bounciness.value_or(0.0f), geom._erp.value_or(0.0f)};
  auto impedance =
      common::impedance_from_solimp(common::written_over(geom.solimp, common::DEFAULT_SOLIMP), geom.info);
  if (!impedance) return std::unexpected(impedance.error());
  return vsd::force::ImpedanceModel{
      {common::spring_from_solref(common::written_over(geom.solref, common::DEFAULT_SOLREF)), *impedance}};
}

// A material's own colour applies when the geom keeps the default rgba.
common::Result<std::optional<vsd::visuals::Color>> render_color(const mjcf_parser::model::Geom& geom) {
  const std::array<float, 4> rgba = geom.rgba.value_or(DEFAULT_RGBA);
  // The comparison is exact and cannot tell an unset rgba from 0.5 0.5 0.5 1 written out; with a
  // material, both give way to it. Without a material the default grey is stored as the geom's
  // colour.
  if (geom.material && rgba == DEFAULT_RGBA) return std::nullopt;
  auto color = common::checked_color(rgba, geom.info);
  if (!color) return std::unexpected(color.error());
  return *color;
}

ShapeType shape(const mjcf_parser::model::Geom& geom) {
  if (!geom.type_) return ShapeType::Sphere;
  switch (*geom.type_) {
    case GeomType::plane: {
      if (!geom.size) return ShapeType::InfinitePlane;
      const float x = geom.size->size() > 0 ? (*geom.size)[0] : 0.0f;
      const float y = geom.size->size() > 1 ? (*geom.size)[1] : 0.0f;
      // A plane is finite only if both extents are given and not tiny. Size 5 5 gives Plane; size
      // 5 0, or a lone 5 whose missing second value reads as 0, gives InfinitePlane.
      return std::min(x, y) < 1e-6f ? ShapeType::InfinitePlane : ShapeType::Plane;
    }
    case GeomType::hfield: return ShapeType::HField;
    case GeomType::sphere: return ShapeType::Sphere;
    case GeomType::capsule: return ShapeType::Capsule;
    case GeomType::cylinder: return ShapeType::Cylinder;
    case GeomType::box: return ShapeType::Box;
    case GeomType::ellipsoid: return ShapeType::Ellipsoid;
    case GeomType::mesh: return ShapeType::Mesh;
    case GeomType::sdf: return ShapeType::Sdf;
  }
  return ShapeType::Sphere;
}

}  // namespace

common::Result<PoseSize> compile_pose_size(const mjcf_parser::model::Geom& geom,
                                           const context::CompileOptions& options) {
  // Values past the third are ignored.
  std::array<float, 3> size = common::written_over(geom.size, std::array<float, 3>{});
  // End points take precedence: pos and the orientation attributes are read only when fromto is
  // absent.
  if (!geom.fromto) {
    auto orientation = common::OrientationCompiler::of(geom).compile(options, geom.info);
    if (!orientation) return std::unexpected(orientation.error());
    const Eigen::Vector3f position = geom.pos ? vector3(geom.pos->data()) : Eigen::Vector3f::Zero();
    return PoseSize{*orientation, position, size};
  }
  // fromto = (p1, p2): centred between the points, local z along p2 − p1, half length h = |p2 − p1|/2.
  const Eigen::Vector3f p1 = vector3(geom.fromto->data());
  const Eigen::Vector3f p2 = vector3(geom.fromto->data() + 3);
  const Eigen::Vector3f d = p2 - p1;
  // The points 0 0 0 and 0 0 2 give h = 1 and a centre at 0 0 1.
  const float h = d.norm() / 2.0f;
  switch (geom.type_.value_or(GeomType::sphere)) {
    case GeomType::capsule:
    // The half length goes where each shape keeps its z extent: second for a capsule or cylinder,
    // third for a box or ellipsoid. With size[0] = 0.1 and h = 1, a capsule gets {0.1, 1, size[2]}
    // and a box {0.1, 0.1, 1}, so a box has a square cross-section and a written second value is
    // ignored.
    case GeomType::cylinder: size = {size[0], h, size[2]}; break;
    case GeomType::box:
    case GeomType::ellipsoid: size = {size[0], size[0], h}; break;
    // Other types, including an unset one, keep their written size but still take the position and
    // rotation from the points.
    default: break;
  }
  return PoseSize{common::rotation_from_z(d), (p1 + p2) / 2.0f, size};
}

common::Result<std::optional<vsd::multibody::geom::Geometry>> compile(mjcf_parser::model::Geom geom,
                                                                      const context::CompileOptions& options) {
  check_references(geom);
  auto pose = compile_pose_size(geom, options);
  if (!pose) return std::unexpected(pose.error());
  auto model = contact_model(geom);
  if (!model) return std::unexpected(model.error());
  // Must run before geom.material is moved into the visual below, because the choice of colour
  // depends on whether a material is set.
  auto color = render_color(geom);
  if (!color) return std::unexpected(color.error());

  vsd::multibody::geom::Geometry out;
  out.shape = shape(geom);
  out.name = std::move(geom.name);
  out.priority = geom.priority.value_or(0);
  out.position = pose->position;
  out.orientation = pose->orientation;
  out.mesh = std::move(geom.mesh);
  out.mesh_scale = std::nullopt;
  out.hfield = std::move(geom.hfield);
  out.size = pose->size;
  out.collision_mask = {geom.contype.value_or(1), geom.conaffinity.value_or(1)};
  out.visual = {std::move(geom.material), *color, geom.group.value_or(0)};
  out.inertial = vsd::physics::Inertia{};
  // Mass is passed on as written, next to the density in the physics material; no choice between
  // the two is made here.
  out.inertial.mass = geom.mass;
  out.physics_material = {*model, geom.solmix.value_or(1.0f), geom.density.value_or(1000.0f),
                          common::written_over(geom.friction, std::array<float, 3>{1.0f, 0.005f, 0.0001f}),
                          geom.condim.value_or(3)};
  out.margin = geom.margin.value_or(0.0f);
  out.gap = geom.gap.value_or(0.0f);
  return out;
}

}  // namespace mjcf2vsd::compile::body::geom
