/*
 * Computes volumes and unit-mass inertias for geometry shapes. Primitives use closed formulas.
 * Mesh and SDF shapes resolve their source to canonical meshes, whose scaled volume is measured
 * first; only a usable volume leads to integration as a solid, and otherwise a fixed moment stands
 * in. Volume and inertia use the same combined scale, so both judge the same solid. Failures are
 * returned as strings.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <fmt/core.h>

#include "phys_inertia/mass_properties.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"
#include "tarvensim_hl/model/inertial/inertial.hpp"

namespace tarvensim_hl::model::inertial {

namespace geom = velkora_scene_descriptor::multibody::geom;
using geom::ShapeType;
using tarvensim_mesh_cooking::toolkit::canonicalize::CanonicalMesh;
using tarvensim_mesh_cooking::toolkit::canonicalize::triangle_corners;

namespace {

/// Moments of a mesh or SDF geometry whose meshes cannot be weighed as a solid.
constexpr float kFallbackUnitMoment = 0.004f;

// The moments are per unit mass, so they have to be multiplied by the mass to give an inertia. The
// zero defaults serve shapes without a solid formula.
struct Primitive {
  float volume = 0.0f;
  Eigen::Vector3f unit_moments = Eigen::Vector3f::Zero();
};

std::expected<Primitive, std::string> sphere(float r) {
  // Written as a negated comparison so that NaN fails too; the size checks in the next functions
  // do the same.
  if (!(r > 0.0f)) return std::unexpected("assertion failed: radius > 0.0");
  const float pi = std::numbers::pi_v<float>;
  return Primitive{4.0f / 3.0f * pi * r * r * r, Eigen::Vector3f::Constant(0.4f * r * r)};
}

// h is half the length of the cylindrical part, without the caps. Zero is allowed and gives a
// sphere: the transverse moment becomes (83/320 + 9/64) r² = 0.4 r², the same as in sphere().
std::expected<Primitive, std::string> capsule(float r, float h) {
  if (!(r > 0.0f)) return std::unexpected("assertion failed: radius > 0.0");
  if (!(h >= 0.0f)) return std::unexpected("assertion failed: half_height >= 0.0");
  const float pi = std::numbers::pi_v<float>;
  const float length = 2.0f * h;
  const float v_cyl = pi * r * r * length;
  const float v_sph = 4.0f / 3.0f * pi * r * r * r;
  const float volume = v_cyl + v_sph;
  // At uniform density the volume shares are also the mass shares, so the unit moments of the
  // parts can be added with these weights.
  const float f_c = v_cyl / volume;
  const float f_s = v_sph / volume;
  const float axial = f_c * r * r / 2.0f + f_s * 2.0f * r * r / 5.0f;
  // Distance from the capsule's centre to the centroid of a hemispherical cap, which lies 3r/8
  // beyond its flat face. 83/320 r² is the cap's transverse moment about that centroid, and arm²
  // shifts it to the capsule's centre by the parallel axis theorem. Both caps lie equally far out,
  // so one term covers them.
  const float arm = length / 2.0f + 3.0f * r / 8.0f;
  const float transverse =
      f_c * (r * r / 4.0f + length * length / 12.0f) + f_s * (83.0f * r * r / 320.0f + arm * arm);
  // The axial moment sits in the middle because the shape's axis is Y, as for the cylinder below.
  return Primitive{volume, Eigen::Vector3f(transverse, axial, transverse)};
}

std::expected<Primitive, std::string> cylinder(float r, float h) {
  if (!(r > 0.0f)) return std::unexpected("assertion failed: radius > 0.0");
  if (!(h > 0.0f)) return std::unexpected("assertion failed: half_height > 0.0");
  const float pi = std::numbers::pi_v<float>;
  const float length = 2.0f * h;
  // For r = 1 and h = 1 the length is 2, which gives (3 + 4) / 12, about 0.583, across the axis
  // and 0.5 along it.
  const float transverse = (3.0f * r * r + length * length) / 12.0f;
  return Primitive{length * pi * r * r, Eigen::Vector3f(transverse, 0.5f * r * r, transverse)};
}

std::expected<Primitive, std::string> box(const std::array<float, 3>& half) {
  // Sizes are half lengths. Three times 0.5 gives a unit cube with volume 1 and moments (1 + 1) /
  // 12, about 0.167.
  const Eigen::Vector3f l(2.0f * half[0], 2.0f * half[1], 2.0f * half[2]);
  for (int i = 0; i < 3; ++i) {
    if (!(l[i] > 0.0f)) return std::unexpected(fmt::format("assertion failed: length[{}] > 0.0", i));
  }
  const Eigen::Vector3f sq = l.cwiseProduct(l);
  return Primitive{l.x() * l.y() * l.z(), Eigen::Vector3f(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y()) / 12.0f};
}

// Unlike its neighbours this has no error result; the semi-axes are tested in
// check_primitive_size. Three equal semi-axes r give the sphere's 0.4 r².
Primitive ellipsoid(const std::array<float, 3>& s) {
  const float pi = std::numbers::pi_v<float>;
  const Eigen::Vector3f sq(s[0] * s[0], s[1] * s[1], s[2] * s[2]);
  return Primitive{4.0f / 3.0f * pi * s[0] * s[1] * s[2],
                   Eigen::Vector3f(sq.y() + sq.z(), sq.x() + sq.z(), sq.x() + sq.y()) / 5.0f};
}

std::expected<Primitive, std::string> primitive(const geom::Geometry& g) {
  const auto& s = g.size;
  switch (g.shape) {
    case ShapeType::Sphere:
      return sphere(s[0]);
    case ShapeType::Capsule:
      return capsule(s[0], s[1]);
    case ShapeType::Cylinder:
      return cylinder(s[0], s[1]);
    case ShapeType::Box:
      return box(s);
    case ShapeType::Ellipsoid:
      return ellipsoid(s);
    case ShapeType::Mesh:
    case ShapeType::Sdf:
    case ShapeType::Plane:
    case ShapeType::HField:
    case ShapeType::InfinitePlane:
      break;
  }
  // Planes and height fields get zero volume and zero moments without an error. Mesh and SDF
  // shapes end up here too when they come through check_primitive_size, which therefore accepts
  // them.
  return Primitive{};
}

bool is_mesh(const geom::Geometry& g) { return g.shape == ShapeType::Mesh || g.shape == ShapeType::Sdf; }

/// Asset scale × geom mesh scale per axis; none when both are missing.
std::optional<Eigen::Vector3f> combined_scale(const std::optional<Eigen::Vector3f>& asset,
                                              const std::optional<Eigen::Vector3f>& mesh_scale) {
  if (!asset && !mesh_scale) return std::nullopt;
  return asset.value_or(Eigen::Vector3f::Ones()).cwiseProduct(mesh_scale.value_or(Eigen::Vector3f::Ones()));
}

/// The scale to apply to vertices: none within 1e-6 of 1 on every axis.
std::optional<Eigen::Vector3f> effective_scale(const std::optional<Eigen::Vector3f>& scale) {
  // A scale such as 1.0000005 counts as exactly 1, so rounding noise in a scale does not alter the
  // vertices.
  if (!scale || ((*scale - Eigen::Vector3f::Ones()).cwiseAbs().array() <= 1e-6f).all()) return std::nullopt;
  return scale;
}

// The returned pointer refers into the mesh set, so it is valid only while that set exists
// unchanged. A mesh without triangles is an error because volume and moments are summed over
// triangles.
std::expected<const CanonicalMesh*, std::string> canonical_mesh(const asset::MeshModelSet& meshes, std::uint64_t id) {
  if (id >= meshes.canonical.meshes.size()) return std::unexpected("mesh asset not found");
  const CanonicalMesh& mesh = meshes.canonical.meshes[id];
  if (mesh.triangles.empty()) return std::unexpected("canonical mesh must have explicit triangles");
  return &mesh;
}

/// The corners of every triangle in geometry space (scaled and placed by the mesh's
/// transform), each mesh wound so that its signed volume is positive (a mirroring scale
/// or an inside-out mesh must not cancel another mesh). The winding is judged on the
/// scaled corners, before the move, as the volume is.
std::expected<std::vector<phys_inertia::Triangle>, std::string> solid_triangles(
    std::span<const std::uint64_t> ids, const asset::MeshModelSet& meshes, const asset::MeshTransform& transform,
    const std::optional<Eigen::Vector3f>& scale) {
  const Eigen::Vector3f s = effective_scale(scale).value_or(Eigen::Vector3f::Ones());
  std::vector<phys_inertia::Triangle> out;
  for (std::uint64_t id : ids) {
    auto mesh = canonical_mesh(meshes, id);
    if (!mesh) return std::unexpected(std::move(mesh.error()));
    // Marks where this mesh's triangles start, so that the flip below leaves those of earlier
    // meshes alone.
    const std::size_t first = out.size();
    double signed_volume = 0.0;
    for (phys_inertia::Triangle corners : triangle_corners(**mesh)) {
      std::array<Eigen::Vector3d, 3> scaled;
      for (int k = 0; k < 3; ++k) scaled[k] = corners[k].cwiseProduct(s).cast<double>();
      // The triple product is six times the signed volume of the tetrahedron formed with the
      // origin. Only the sign of the sum matters here, so the division by 6 is left out.
      signed_volume += scaled[0].dot(scaled[1].cross(scaled[2]));
      for (Eigen::Vector3f& p : corners) p = asset::mesh_to_geom(transform, s, p);
      out.push_back(corners);
    }
    if (signed_volume < 0.0) {
      // Exchanging two corners reverses a triangle's winding. A scale of (1, -1, 1), for example,
      // makes an outward-wound mesh sum to a negative volume, and this turns it outward again.
      for (std::size_t i = first; i < out.size(); ++i) std::swap(out[i][1], out[i][2]);
    }
  }
  return out;
}

// No principal moment of a real body exceeds the sum of the other two. The slack is relative to
// the largest moment, so a flat disc with (1, 1, 2) passes despite rounding while (1, 1, 3) fails.
bool satisfies_triangle_inequalities(const Eigen::Vector3f& m) {
  const float t = 1e-6f * m.maxCoeff();
  return m.x() + m.y() >= m.z() - t && m.x() + m.z() >= m.y() - t && m.y() + m.z() >= m.x() - t;
}

std::expected<const asset::MeshSourceInfo*, std::string> mesh_source(const asset::MeshModelSet& meshes,
                                                                     const geom::Geometry& g) {
  if (!g.mesh) return std::unexpected("mesh path is not specified");
  const auto found = meshes.canonical.sources.find(*g.mesh);
  if (found == meshes.canonical.sources.end()) return std::unexpected("mesh asset not found");
  return &found->second;
}

}  // namespace

std::expected<void, std::string> check_primitive_size(const geom::Geometry& g) {
  // Handled here because ellipsoid() reports no errors itself.
  if (g.shape == ShapeType::Ellipsoid) {
    // NaN is not positive.
    if (!std::ranges::all_of(g.size, [](float s) { return s > 0.0f; })) {
      return std::unexpected("Ellipsoid semi-axes must be positive");
    }
    return {};
  }
  // Only success or failure matters; the computed volume and moments are dropped.
  auto shape = primitive(g);
  if (!shape) return std::unexpected(std::move(shape.error()));
  return {};
}

std::expected<MeshVolume, std::string> compute_valid_mesh_source_volume(std::span<const std::uint64_t> canonical_ids,
                                                                        const asset::MeshModelSet& meshes,
                                                                        const std::optional<Eigen::Vector3f>& scale) {
  // Only the scale is applied, since moving or rotating a closed mesh does not change its volume.
  const Eigen::Vector3f s = effective_scale(scale).value_or(Eigen::Vector3f::Ones());
  double volume = 0.0;
  bool any_vertex = false;
  std::string_view first_mesh;
  Eigen::Vector3f lo = Eigen::Vector3f::Constant(std::numeric_limits<float>::infinity());
  // The box starts inverted, so the first vertex sets both corners. Without vertices it stays
  // infinite, which is why any_vertex guards the results below.
  Eigen::Vector3f hi = -lo;
  for (std::uint64_t id : canonical_ids) {
    auto mesh = canonical_mesh(meshes, id);
    if (!mesh) return std::unexpected(std::move(mesh.error()));
    if (first_mesh.empty()) first_mesh = (*mesh)->name;
    for (const Eigen::Vector3f& v : (*mesh)->vertices) {
      const Eigen::Vector3f p = v.cwiseProduct(s);
      lo = lo.cwiseMin(p);
      hi = hi.cwiseMax(p);
      any_vertex = true;
    }
    double mesh_volume = 0.0;
    for (const auto& corners : triangle_corners(**mesh)) {
      const Eigen::Vector3d a = corners[0].cwiseProduct(s).cast<double>();
      const Eigen::Vector3d b = corners[1].cwiseProduct(s).cast<double>();
      const Eigen::Vector3d c = corners[2].cwiseProduct(s).cast<double>();
      // One sixth of the triple product is the signed volume of a tetrahedron with the origin.
      // Over a closed mesh the parts outside it cancel, wherever the origin lies.
      mesh_volume += a.dot(b.cross(c)) / 6.0;
    }
    // The absolute value is taken per mesh, so opposite windings do not cancel: signed volumes 2
    // and -3 add up to 5, not 1.
    volume += std::abs(mesh_volume);
  }
  const float total = static_cast<float>(volume);
  const Eigen::Vector3f extent = hi - lo;
  const float largest = any_vertex ? extent.maxCoeff() : 0.0f;
  // The volume must exceed 1e-8 of the cube of the largest extent, which rejects flat sheets. With
  // a largest extent of 1, a volume of 5e-9 is not valid.
  const bool valid = std::isfinite(total) && total > 0.0f && any_vertex && extent.allFinite() &&
                     std::isfinite(largest) && largest > 0.0f &&
                     volume > 1e-8 * static_cast<double>(largest) * largest * largest;
  // A mesh whose size a 32-bit float cannot carry through its mass properties: scaled
  // coordinates, volume V or second moments (of order V·M²) past the float range, or the
  // volume or moments of a solid below the smallest normal float.
  const double span = static_cast<double>(largest);
  const double most = std::numeric_limits<float>::max();
  // The comparisons are negated so that a NaN volume also counts as out of range.
  const bool past_range = any_vertex && (!extent.allFinite() || !(volume <= most) || !(volume * span * span <= most));
  // A solid by the test above taken in double, whose float volume may have become 0.
  const bool solid = any_vertex && extent.allFinite() && span > 0.0 && volume > 1e-8 * span * span * span;
  const double least = std::numeric_limits<float>::min();
  // Only sizes that floats cannot carry are an error. A flat or empty mesh is returned with valid
  // set to false, and the caller decides what to use instead.
  if (past_range || (solid && (volume < least || volume * span * span < least))) {
    return std::unexpected(fmt::format("mesh \"{}\" spans {} with a volume of {}, outside what the 32-bit mass "
                                       "properties hold",
                                       first_mesh, tarven_utils::text::debug(span),
                                       tarven_utils::text::debug(volume)));
  }
  return MeshVolume{valid, total, span, std::string(first_mesh)};
}

// The asset's own scale is looked up with the source and multiplied in here, so callers pass just
// the geometry's scale. Passing a scale that already includes it would apply it twice.
std::expected<MeshVolume, std::string> compute_valid_mesh_model_volume(const asset::MeshModelSet& meshes,
                                                                       const std::string& mesh,
                                                                       const std::optional<Eigen::Vector3f>& mesh_scale) {
  const auto found = meshes.canonical.sources.find(mesh);
  if (found == meshes.canonical.sources.end()) return std::unexpected("mesh asset not found");
  const asset::MeshSourceInfo& source = found->second;
  return compute_valid_mesh_source_volume(source.submesh_ids, meshes,
                                          combined_scale(source.transform.scale, mesh_scale));
}

std::expected<float, std::string> ComplexShape::compute_volume() const {
  if (is_mesh(geom_)) {
    if (!geom_.mesh) return std::unexpected("mesh path is not specified");
    auto volume = compute_valid_mesh_model_volume(meshes_, *geom_.mesh, geom_.mesh_scale);
    if (!volume) return std::unexpected(std::move(volume.error()));
    // A mesh without a usable volume counts as zero volume, not as an error, while compute_inertia
    // gives the same mesh its fallback moments.
    return volume->valid ? volume->volume : 0.0f;
  }
  auto shape = primitive(geom_);
  if (!shape) return std::unexpected(std::move(shape.error()));
  return shape->volume;
}

std::expected<phys_inertia::Inertia, std::string> ComplexShape::compute_inertia() const {
  if (!is_mesh(geom_)) {
    auto shape = primitive(geom_);
    if (!shape) return std::unexpected(std::move(shape.error()));
    // The primitives are symmetric about their own origin and axes, so both optional parts stay
    // empty.
    return phys_inertia::Inertia{std::nullopt, std::nullopt, shape->unit_moments};
  }
  auto source = mesh_source(meshes_, geom_);
  if (!source) return std::unexpected(std::move(source.error()));
  const asset::MeshSourceInfo& info = **source;
  const std::optional<Eigen::Vector3f> scale = combined_scale(info.transform.scale, geom_.mesh_scale);
  auto volume = compute_valid_mesh_source_volume(info.submesh_ids, meshes_, scale);
  if (!volume) return std::unexpected(std::move(volume.error()));

  // Prepared up front so that both an unusable volume and unusable solid moments lead to the same
  // fallback.
  phys_inertia::Inertia inertia{std::nullopt, std::nullopt, Eigen::Vector3f::Constant(kFallbackUnitMoment)};
  if (volume->valid) {
    auto triangles = solid_triangles(info.submesh_ids, meshes_, info.transform, scale);
    if (!triangles) return std::unexpected(std::move(triangles.error()));
    const phys_inertia::Inertia solid = phys_inertia::mesh(*triangles);
    const Eigen::Vector3f& m = solid.principal_moments;
    // A mesh with a valid volume can still yield moments no real body has, for example when its
    // surface is not closed. Such a result is discarded and the fallback below is used.
    if (m.allFinite() && (m.array() > 0.0f).all() && satisfies_triangle_inequalities(m)) return solid;
  }
  // The fallback's centre is the mesh origin, placed like a vertex: s ⊙ q⁻¹(0 − p); its
  // moments are the same about every axis.
  if (info.transform.position) {
    inertia.center_of_mass = asset::mesh_to_geom(info.transform, scale, Eigen::Vector3f::Zero());
  }
  return inertia;
}

}  // namespace tarvensim_hl::model::inertial
