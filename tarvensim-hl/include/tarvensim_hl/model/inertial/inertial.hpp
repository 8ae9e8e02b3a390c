#pragma once

// Mass properties of one link: from its authored inertial data where complete,
// otherwise from its geometries (authored mass or density × volume), with the
// link's authored values overriding what the geometries give.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include <Eigen/Geometry>

#include "phys_inertia/inertia.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_scene_descriptor/multibody/geom.hpp"
#include "velkora_scene_descriptor/physics/inertia.hpp"

namespace tarvensim_hl::model::inertial {

/// The working record: principal orientation, mass, centre of mass and principal
/// moments (already times the mass).
struct ResolvedInertia {
  std::optional<Eigen::Quaternionf> orientation;
  float mass = 0.0f;
  Eigen::Vector3f center = Eigen::Vector3f::Zero();
  Eigen::Vector3f moments = Eigen::Vector3f::Zero();
};

struct NonPositiveMass {
  float mass = 0.0f;
};
struct NonPositivePrincipalInertia {
  Eigen::Vector3f moments;
};
struct InvalidValue {
  std::string text;
};
/// A failure of one geometry: its position among the link's geometries, its name and
/// the failure's message.
struct GeometryError {
  std::uint64_t index = 0;
  std::optional<std::string> name;
  std::string inner;
};

/// "non-positive mass {}", "non-positive principal inertia [[a, b, c]]", the text of
/// an invalid value, or "Geometry index {} ({}): {}" around a geometry's error.
struct Error : std::variant<NonPositiveMass, NonPositivePrincipalInertia, InvalidValue, GeometryError> {
  using variant::variant;
  std::string message() const;
};

/// Validation in order: finite mass ("mass must be finite"); mass < 0, or 0 unless
/// `allow_zero_mass` (non-positive mass); finite centre ("center of mass must be
/// finite"); finite unit orientation ("principal orientation must be finite", "...
/// must be a valid unit quaternion", |‖q‖ − 1| < 1e-6); finite moments ("principal
/// moments must be finite"); all-zero moments only with zero mass, no moment ≤ 0
/// (non-positive principal inertia); triangle inequalities with tolerance 1e-6 × the
/// largest moment ("principal moments must satisfy triangle inequalities").
std::expected<void, Error> validate_resolved_inertia(const ResolvedInertia& inertia, bool allow_zero_mass);

/// Whether a mesh is solid enough to weigh, and its volume.
struct MeshVolume {
  bool valid = false;
  float volume = 0.0f;
  /// The largest extent M of the box of the scaled vertices.
  double extent = 0.0;
  /// The name of the first canonical mesh, which names the file.
  std::string name;
};

/// Σ over the canonical meshes of |Σ over its triangles (a, b, c scaled) a · (b × c) / 6|;
/// a scale within 1e-6 of 1 on every axis counts as none. Valid when the volume is
/// finite and > 0, there is a vertex, the box of the scaled vertices has a finite
/// largest extent M > 0, and the volume exceeds 1e-8 M³ (flat meshes are not valid); the
/// sums are taken in double. A valid solid whose M, volume V or V·M² is past the largest
/// float, or whose V is below the smallest normal float, fails with "mesh \"{canonical
/// name}\" spans {M} with a volume of {V}, outside what the 32-bit mass properties hold".
/// Fails with "canonical mesh must have explicit triangles" for a mesh without
/// triangles and "mesh asset not found" for an id outside the set.
std::expected<MeshVolume, std::string> compute_valid_mesh_source_volume(
    std::span<const std::uint64_t> canonical_ids, const asset::MeshModelSet& meshes,
    const std::optional<Eigen::Vector3f>& scale);

/// The volume of mesh asset `mesh` as a geom with `mesh_scale` uses it: scale = asset
/// scale × mesh scale per axis. Fails with "mesh asset not found" for an unknown name.
std::expected<MeshVolume, std::string> compute_valid_mesh_model_volume(const asset::MeshModelSet& meshes,
                                                                       const std::string& mesh,
                                                                       const std::optional<Eigen::Vector3f>& mesh_scale);

/// Whether a primitive geometry's sizes define its shape: the size rules of
/// `ComplexShape` below for spheres, capsules, cylinders and boxes, and all three
/// semi-axes > 0 for ellipsoids ("Ellipsoid semi-axes must be positive"). Other kinds
/// pass. The collision shapes of the model are built only from sizes that pass.
std::expected<void, std::string> check_primitive_size(const velkora_scene_descriptor::multibody::geom::Geometry& g);

/// One geometry with the model's meshes: its volume and unit-mass inertia in its shape
/// frame (capsules, cylinders and planes along y). Primitives have no centre offset or
/// principal orientation. The solid capsule of radius r and cylinder length L = 2h
/// has, with f_c = V_cyl/V and f_s = V_sph/V (V_cyl = πr²L, V_sph = 4/3·πr³),
///   axial      f_c·r²/2 + f_s·2r²/5,
///   transverse f_c·(r²/4 + L²/12) + f_s·(83r²/320 + (L/2 + 3r/8)²),
/// the hemispheres' own moments about their centroids (83/320 r²) moved to the
/// capsule centre by the distance L/2 + 3r/8. A mesh or SDF geometry weighs its
/// canonical meshes (asset scale × geom mesh scale) as one uniform solid when its mesh
/// volume is valid and the moments are positive and satisfy the triangle
/// inequalities; otherwise it gets moments (0.004, 0.004, 0.004). The asset rotation
/// then turns the centre and principal axes, and the asset position moves the centre.
///
/// Sizes that leave a primitive undefined fail with "assertion failed: radius > 0.0",
/// "assertion failed: half_height > 0.0", "assertion failed: half_height >= 0.0" or
/// "assertion failed: length[i] > 0.0"; a mesh or SDF geometry fails with "mesh path
/// is not specified" without `mesh`, "mesh asset not found" for a name the set lacks,
/// and "canonical mesh must have explicit triangles".
class ComplexShape {
public:
  ComplexShape(const velkora_scene_descriptor::multibody::geom::Geometry& geom, const asset::MeshModelSet& meshes)
      : geom_(geom), meshes_(meshes) {}

  /// Planes and height fields: 0; meshes: the mesh volume when valid, else 0.
  std::expected<float, std::string> compute_volume() const;
  std::expected<phys_inertia::Inertia, std::string> compute_inertia() const;

private:
  const velkora_scene_descriptor::multibody::geom::Geometry& geom_;
  const asset::MeshModelSet& meshes_;
};

/// The link's mass properties about its origin: m, h = m·c, I = R diag(moments) Rᵀ +
/// m (|c|² E − c cᵀ). `shape_axis` is the axis capsules, cylinders and planes lie
/// along (0 x, 1 y, 2 z); `meshes` holds the meshes that mesh and SDF geometries name.
std::expected<velkora_math::spatial::spatial_inertia::RigidBodyInertia, Error> compute_inertial_attrs(
    const velkora_scene_descriptor::physics::Inertia& link_inertial,
    std::span<const velkora_scene_descriptor::multibody::geom::Geometry> geoms, std::uint64_t shape_axis,
    const asset::MeshModelSet& meshes);

/// Principal moments and axes of a symmetric tensor given as xx, xy, xz, yy, yz, zz.
std::pair<Eigen::Vector3f, Eigen::Quaternionf> compute_diagonal_inertia(const std::array<float, 6>& tensor);

}  // namespace tarvensim_hl::model::inertial
