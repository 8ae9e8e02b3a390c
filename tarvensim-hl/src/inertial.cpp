/*
 * Reduces a link's authored inertia and its geometries to mass, first moment and inertia about the
 * link origin. Each contributing geometry is resolved in its own frame, authored values first and
 * shape formulas for the gaps; the parts are then combined in the link frame, the link's authored
 * fields replace what they name, and the result is validated before conversion. A link that
 * authors mass, center and moments together bypasses its geometries, so their errors do not
 * surface. Failures travel as Error values, and a geometry's failure is wrapped with its index and
 * name.
 */
#include "tarvensim_hl/model/inertial/inertial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/core.h>

#include "phys_inertia/diagonalize.hpp"
#include "phys_inertia/mass_properties.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_hl::model::inertial {

namespace geom = velkora_scene_descriptor::multibody::geom;
using geom::ShapeType;
using tarven_utils::text::debug;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;

namespace {

// Visitor for Error::message with one overload per error kind; std::visit does not compile if an
// alternative of the variant lacks one.
struct MessageOf {
  std::string operator()(const NonPositiveMass& e) const {
    return "non-positive mass " + tarven_utils::text::display(e.mass);
  }
  std::string operator()(const NonPositivePrincipalInertia& e) const {
    return fmt::format("non-positive principal inertia [[{}, {}, {}]]", debug(e.moments.x()), debug(e.moments.y()),
                       debug(e.moments.z()));
  }
  std::string operator()(const InvalidValue& e) const { return e.text; }
  // The wrapped error arrives as finished text, so nesting needs no recursion here.
  std::string operator()(const GeometryError& e) const {
    return fmt::format("Geometry index {} ({}): {}", e.index,
                       debug(e.name ? std::string_view(*e.name) : std::string_view("<unnamed>")), e.inner);
  }
};

Error invalid(std::string text) { return InvalidValue{std::move(text)}; }

bool all_finite(const Eigen::Vector3f& v) { return v.allFinite(); }

/// Planes, capsules and cylinders lie along y in their shape frame; the shortest
/// rotation taking y onto the shape axis (none for y).
std::optional<Eigen::Quaternionf> axis_rotation(ShapeType shape, std::uint64_t shape_axis) {
  // Other shapes ignore shape_axis, whatever its value.
  const bool along_axis = shape == ShapeType::Plane || shape == ShapeType::Capsule || shape == ShapeType::Cylinder ||
                          shape == ShapeType::InfinitePlane;
  if (!along_axis || shape_axis == 1) return std::nullopt;
  // Only 1 and 2 are told apart; every other value selects x.
  const Eigen::Vector3f axis = shape_axis == 2 ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f::UnitX();
  // From y onto a perpendicular unit axis a (c = y·a = 0): with s = √(2(1 + c)),
  // q = (w, v) = (s/2, (y × a)/s), a quarter turn about y × a. (Eigen's FromTwoVectors
  // gives the same bits but brings a whole JacobiSVD for opposite vectors into the file.)
  const Eigen::Vector3f about = Eigen::Vector3f::UnitY().cross(axis);
  const float s = std::sqrt(2.0f);
  const float inverse_s = 1.0f / s;
  // For z, y × z = x gives (w, x, y, z) = (0.7071, 0.7071, 0, 0), +90° about x. For x, y × x = -z
  // gives -90° about z.
  return Eigen::Quaternionf(s * 0.5f, about.x() * inverse_s, about.y() * inverse_s, about.z() * inverse_s);
}

// One contributing geometry: its inertia in the geometry's frame, and the geometry's pose in the
// link frame that combine needs to bring it over.
struct GeomPart {
  ResolvedInertia inertia;
  Eigen::Quaternionf orientation;
  Eigen::Vector3f position;
};

/// The geometry's mass, or none when it contributes nothing.
std::expected<std::optional<float>, Error> geom_mass(const geom::Geometry& g, const asset::MeshModelSet& meshes) {
  const auto& authored = g.inertial;
  if (authored.mass) {
    // An authored zero mass opts the geometry out before its density is even looked at. A negative
    // one is passed on and refused by resolve_geom.
    if (*authored.mass == 0.0f) return std::nullopt;
    return *authored.mass;
  }
  const float density = g.physics_material.density;
  if (!std::isfinite(density)) return std::unexpected(invalid("Geometry density must be finite"));
  if (density < 0.0f) return std::unexpected(invalid("Geometry density must be non-negative"));
  if (density == 0.0f) {
    // Zero density normally means no contribution, but authored inertia fields would then have no
    // mass to belong to, so that mix is an error rather than silently dropped.
    if (authored.pos || authored.orientation || authored.diag_inertia) {
      return std::unexpected(invalid("authored Geometry inertia requires positive mass"));
    }
    return std::nullopt;
  }
  if (g.shape == ShapeType::Mesh || g.shape == ShapeType::Sdf) {
    if (!g.mesh) return std::unexpected(invalid("mesh path is not specified"));
    auto volume = compute_valid_mesh_model_volume(meshes, *g.mesh, g.mesh_scale);
    if (!volume) return std::unexpected(invalid(std::move(volume.error())));
    // A mesh that bounds no solid (flat, open or degenerate) weighs one unit.
    if (!volume->valid) return 1.0f;
    // Mass m = ρ·V and moments of order m·M² must be normal floats.
    const double mass = static_cast<double>(density) * volume->volume;
    const double most = std::numeric_limits<float>::max();
    const double moment = mass * volume->extent * volume->extent;
    const double least = std::numeric_limits<float>::min();
    // The upper test is negated so that NaN fails it too. Both quantities are tested because a
    // mass can fit while its moment does not: mass 1e-20 with extent 1e-10 gives 1e-40, below the
    // smallest normal float of about 1.18e-38.
    if (!(mass <= most && moment <= most) || mass < least || moment < least) {
      return std::unexpected(invalid(fmt::format(
          "mesh \"{}\" of density {} spans {} and weighs {}, outside what the 32-bit mass properties hold",
          volume->name, tarven_utils::text::debug(density), tarven_utils::text::debug(volume->extent),
          tarven_utils::text::debug(mass))));
    }
    return static_cast<float>(mass);
  }
  auto volume = ComplexShape(g, meshes).compute_volume();
  if (!volume) return std::unexpected(invalid(std::move(volume.error())));
  // This float product may overflow to infinity; the finiteness test in resolve_geom catches that.
  return density * *volume;
}

/// The resolved inertia of one contributing geometry, in the geometry's frame.
std::expected<std::optional<ResolvedInertia>, Error> resolve_geom(const geom::Geometry& g, std::uint64_t shape_axis,
                                                                 const asset::MeshModelSet& meshes) {
  if (auto valid = g.validate_inertial(); !valid) return std::unexpected(invalid(std::move(valid.error())));
  auto mass = geom_mass(g, meshes);
  if (!mass) return std::unexpected(std::move(mass.error()));
  // An empty optional is not a failure: compute_inertial_attrs skips the geometry.
  if (!*mass) return std::nullopt;
  const float m = **mass;
  if (!std::isfinite(m)) return std::unexpected(invalid("mass must be finite"));
  if (m <= 0.0f) return std::unexpected(Error(NonPositiveMass{m}));

  const auto& authored = g.inertial;
  phys_inertia::Inertia shape{std::nullopt, std::nullopt, Eigen::Vector3f::Zero()};
  // The shape formulas are needed as soon as the center or the moments are not authored. When both
  // are, the placeholder in shape is never read.
  if (!(authored.pos && authored.diag_inertia)) {
    auto computed = ComplexShape(g, meshes).compute_inertia();
    if (!computed) return std::unexpected(invalid(std::move(computed.error())));
    shape = *computed;
  }
  const std::optional<Eigen::Quaternionf> r_a = axis_rotation(g.shape, shape_axis);

  ResolvedInertia resolved;
  resolved.mass = m;
  if (authored.pos) {
    resolved.center = *authored.pos;
  } else {
    const Eigen::Vector3f center = shape.center_of_mass.value_or(Eigen::Vector3f::Zero());
    // A computed center is in the shape's own frame, where the axis is y, and must be turned onto
    // shape_axis. An authored center is taken as already in the geometry's frame.
    resolved.center = r_a ? Eigen::Vector3f(*r_a * center) : center;
  }
  if (authored.diag_inertia) {
    resolved.moments = *authored.diag_inertia;
    // Authored moments refer to the authored axes, so the shape's principal axes are not
    // consulted; an absent orientation means identity.
    resolved.orientation = authored.orientation;
  } else {
    // The shape's moments are per unit mass: 0.004 with m = 5 gives 0.02.
    resolved.moments = shape.principal_moments * m;
    if (authored.orientation) {
      resolved.orientation = *authored.orientation;
    } else {
      const Eigen::Quaternionf principal = shape.principal_axes.value_or(Eigen::Quaternionf::Identity());
      // The principal axes are applied first and the axis rotation second; swapping the factors
      // would turn about the wrong frame. An authored orientation replaces both.
      resolved.orientation = r_a ? Eigen::Quaternionf(*r_a * principal) : principal;
    }
  }
  if (auto valid = validate_resolved_inertia(resolved, false); !valid) return std::unexpected(valid.error());
  return resolved;
}

Error geometry_error(std::uint64_t index, const geom::Geometry& g, const Error& inner) {
  return GeometryError{index, g.name, inner.message()};
}

/// The parts combined in the link frame; zero without parts.
std::expected<ResolvedInertia, Error> combine(const std::vector<GeomPart>& parts) {
  // Returned ahead of the validation below, which would refuse a zero mass; the last check in
  // compute_inertial_attrs admits it.
  if (parts.empty()) return ResolvedInertia{};
  std::vector<phys_inertia::CompoundPart> compound_parts;
  compound_parts.reserve(parts.size());
  for (const GeomPart& part : parts) {
    phys_inertia::CompoundPart p;
    p.principal_axes = part.inertia.orientation;
    // The part's moments are already scaled to its mass, so the same mass is given as reference
    // and as actual mass.
    p.reference_mass = part.inertia.mass;
    p.center_of_mass = part.inertia.center;
    p.principal_moments = part.inertia.moments;
    p.pose = phys_inertia::Pose{part.orientation, part.position};
    p.mass = part.inertia.mass;
    compound_parts.push_back(p);
  }
  const auto [unit, mass] = phys_inertia::compound(compound_parts, false);
  ResolvedInertia combined;
  combined.orientation = unit.principal_axes;
  combined.mass = mass;
  combined.center = unit.center_of_mass.value_or(Eigen::Vector3f::Zero());
  // The compound's moments come back per unit mass and are scaled to the total, as in
  // resolve_geom.
  combined.moments = unit.principal_moments * mass;
  if (auto valid = validate_resolved_inertia(combined, false); !valid) return std::unexpected(valid.error());
  return combined;
}

// Each authored field replaces only its own value: a new mass does not rescale the combined
// moments.
void apply_link_overrides(ResolvedInertia& resolved, const velkora_scene_descriptor::physics::Inertia& authored) {
  if (authored.mass) resolved.mass = *authored.mass;
  if (authored.pos) resolved.center = *authored.pos;
  if (authored.diag_inertia) {
    resolved.moments = *authored.diag_inertia;
    // Moments and axes form a pair, so authored moments without an orientation reset it to
    // identity instead of keeping the combined axes.
    resolved.orientation = authored.orientation;
  } else if (authored.orientation) {
    resolved.orientation = authored.orientation;
  }
}

/// m, h = m·c, I = R diag(moments) Rᵀ + m (|c|² E − c cᵀ).
RigidBodyInertia to_rigid_body(const ResolvedInertia& r) {
  const Eigen::Matrix3f rot = r.orientation ? r.orientation->toRotationMatrix() : Eigen::Matrix3f::Identity();
  const Eigen::Matrix3f about_center = rot * r.moments.asDiagonal() * rot.transpose();
  const Eigen::Vector3f& c = r.center;
  // Parallel-axis term moving the inertia from the center of mass to the link origin. With mass 2
  // and c = (0, 0, 0.5), |c|² is 0.25, so xx and yy gain 0.5 and zz gains nothing.
  const Eigen::Matrix3f shift = r.mass * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
  RigidBodyInertia out;
  out.mass = r.mass;
  out.first_moment = r.mass * c;
  out.inertia = velkora_math::SymmetricMat3::from_matrix(about_center + shift);
  return out;
}

}  // namespace

std::string Error::message() const { return std::visit(MessageOf{}, static_cast<const variant&>(*this)); }

// Checks run from mass to center, orientation and moments, and the first failure is returned.
// Values are never adjusted, so callers can go on using r unchanged.
std::expected<void, Error> validate_resolved_inertia(const ResolvedInertia& r, bool allow_zero_mass) {
  if (!std::isfinite(r.mass)) return std::unexpected(invalid("mass must be finite"));
  if (r.mass < 0.0f || (r.mass == 0.0f && !allow_zero_mass)) return std::unexpected(Error(NonPositiveMass{r.mass}));
  if (!all_finite(r.center)) return std::unexpected(invalid("center of mass must be finite"));
  if (r.orientation) {
    const Eigen::Vector4f q = r.orientation->coeffs();
    if (!q.allFinite()) return std::unexpected(invalid("principal orientation must be finite"));
    // The quaternion is refused, not normalized: a norm of 1.00001 already fails.
    if (!(std::fabs(q.norm() - 1.0f) < 1e-6f)) {
      return std::unexpected(invalid("principal orientation must be a valid unit quaternion"));
    }
  }
  const Eigen::Vector3f& m = r.moments;
  if (!all_finite(m)) return std::unexpected(invalid("principal moments must be finite"));
  // All-zero moments are accepted only for a massless body, which gets this far only when
  // allow_zero_mass is set.
  if (m.x() == 0.0f && m.y() == 0.0f && m.z() == 0.0f) {
    if (r.mass == 0.0f) return {};
    return std::unexpected(Error(NonPositivePrincipalInertia{m}));
  }
  if (m.x() <= 0.0f || m.y() <= 0.0f || m.z() <= 0.0f) return std::unexpected(Error(NonPositivePrincipalInertia{m}));
  // No moment of a rigid body exceeds the sum of the other two. The slack is relative to the
  // largest, so the test does not depend on units: (1, 1, 2), a flat disc, passes and (1, 1, 2.1)
  // fails.
  const float t = 1e-6f * std::max({m.x(), m.y(), m.z()});
  if (!(m.x() + m.y() >= m.z() - t && m.x() + m.z() >= m.y() - t && m.y() + m.z() >= m.x() - t)) {
    return std::unexpected(invalid("principal moments must satisfy triangle inequalities"));
  }
  return {};
}

std::expected<RigidBodyInertia, Error> compute_inertial_attrs(const velkora_scene_descriptor::physics::Inertia& link,
                                                              std::span<const geom::Geometry> geoms,
                                                              std::uint64_t shape_axis,
                                                              const asset::MeshModelSet& meshes) {
  ResolvedInertia resolved;
  if (link.mass && link.pos && link.diag_inertia) {
    resolved = ResolvedInertia{link.orientation, *link.mass, *link.pos, *link.diag_inertia};
  } else {
    std::vector<GeomPart> parts;
    for (std::uint64_t i = 0; i < geoms.size(); ++i) {
      auto part = resolve_geom(geoms[i], shape_axis, meshes);
      if (!part) return std::unexpected(geometry_error(i, geoms[i], part.error()));
      // The geometry's pose is kept beside the part, since combine alone applies it.
      if (*part) parts.push_back(GeomPart{**part, geoms[i].orientation, geoms[i].position});
    }
    auto combined = combine(parts);
    if (!combined) return std::unexpected(std::move(combined.error()));
    resolved = *combined;
    apply_link_overrides(resolved, link);
  }
  // Zero mass is allowed here because a link without contributing geometries is legal;
  // check_masses in the scene build later demands positive mass of moving links.
  if (auto valid = validate_resolved_inertia(resolved, true); !valid) return std::unexpected(valid.error());
  return to_rigid_body(resolved);
}

std::pair<Eigen::Vector3f, Eigen::Quaternionf> compute_diagonal_inertia(const std::array<float, 6>& t) {
  Eigen::Matrix3f m;
  // The six values are the upper triangle row by row: xx, xy, xz, yy, yz, zz. Thus (1, 2, 3, 4, 5,
  // 6) fills the rows (1, 2, 3), (2, 4, 5), (3, 5, 6).
  m << t[0], t[1], t[2], t[1], t[3], t[4], t[2], t[4], t[5];
  return phys_inertia::Mat3Ext::diagonalize(m);
}

}  // namespace tarvensim_hl::model::inertial
