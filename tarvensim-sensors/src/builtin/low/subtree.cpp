#include "tarvensim_sensors/builtin/low/subtree.hpp"

#include <cmath>

#include <Eigen/Core>
#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace tarvensim_sensors::builtin::low {

namespace {

using tarven_utils::mem::object::ObjectPools;
using velkora_math::spatial::spatial_inertia::kMassEpsilon;
using Vec = Eigen::Vector3f;

Vec load(const std::array<float, 3>& a) { return Vec(a[0], a[1], a[2]); }
void store(std::array<float, 3>& a, const Vec& v) { a = {v.x(), v.y(), v.z()}; }
void add(std::array<float, 3>& a, const Vec& v) { store(a, load(a) + v); }

/// A mass too small to divide by: such a body or subtree has no centre, and its
/// quantities are reported as zeros rather than inf or NaN.
bool massless(float mass) { return std::abs(mass) < kMassEpsilon; }

/// The number of links, after checking that every per-link input covers them.
std::size_t link_count(const SubtreeInputs& in) {
  const std::size_t n = in.scene.links.size();
  if (in.inertias.inertias.size() < n || in.subtree.subtree_masses.size() < n || in.transforms.transforms.size() < n) {
    tarven_utils::fault(fmt::format("subtree inputs have {} inertias, {} subtree masses and {} transforms for {} links",
                                    in.inertias.inertias.size(), in.subtree.subtree_masses.size(),
                                    in.transforms.transforms.size(), n));
  }
  return n;
}

std::uint64_t parent_of(const SubtreeInputs& in, std::size_t j) {
  const auto& parent = in.scene.links[j].parent;
  if (!parent) tarven_utils::fault("parent must exist");
  if (*parent >= j) tarven_utils::fault(fmt::format("link {} has parent {}, which does not precede it", j, *parent));
  return *parent;
}

/// R_j, link j's axes in world axes (the stored rotation maps world to link).
Eigen::Matrix3f world_rotation(const SubtreeInputs& in, std::size_t j) {
  return in.transforms.transforms[j].rotation.transpose();
}

/// sums[i] / M_i, or zeros for a massless subtree.
void divide_by_subtree_mass(const SubtreeInputs& in, LinkVectors& sums) {
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const float mass = in.subtree.subtree_masses[i];
    store(sums[i], massless(mass) ? Vec::Zero() : Vec(load(sums[i]) / mass));
  }
}

}  // namespace

PooledLinkVectors SubtreeCenterOfMassComputer::compute() const {
  const std::size_t n = link_count(inputs_);
  auto sums = ObjectPools::take_sized<LinkVectors>(inputs_.pools, n);
  LinkVectors& s = *sums;
  // Children come after their parents, so a subtree's first moment is complete
  // when it is added to its parent's.
  for (std::size_t j = n; j-- > 1;) {
    const auto& inertia = inputs_.inertias.inertias[j];
    const Vec t = inputs_.transforms.transforms[j].translation;
    add(s[j], world_rotation(inputs_, j) * inertia.first_moment + inertia.mass * t);
    add(s[parent_of(inputs_, j)], load(s[j]));
  }
  divide_by_subtree_mass(inputs_, s);
  return sums;
}

SubtreeVelComputer::Result SubtreeVelComputer::compute() const {
  const std::size_t n = link_count(inputs_);
  const auto& velocities = kinematics_.link_velocities;
  if (velocities.size() < n || centers_.size() != n) {
    tarven_utils::fault(fmt::format("subtree velocities need {} link velocities and centres, got {} and {}", n,
                                    velocities.size(), centers_.size()));
  }
  auto momentum_sums = ObjectPools::take_sized<LinkVectors>(inputs_.pools, n);
  auto momenta = ObjectPools::take_sized<LinkVectors>(inputs_.pools, n);
  auto link_centers = ObjectPools::take_sized<LinkVectors>(inputs_.pools, n);
  auto link_center_vels = ObjectPools::take_sized<LinkVectors>(inputs_.pools, n);
  LinkVectors& p = *momentum_sums;
  LinkVectors& h = *momenta;
  LinkVectors& x = *link_centers;
  LinkVectors& w = *link_center_vels;

  for (std::size_t j = n; j-- > 1;) {
    const std::uint64_t q = parent_of(inputs_, j);
    const auto& inertia = inputs_.inertias.inertias[j];
    const Eigen::Matrix3f r = world_rotation(inputs_, j);
    const Vec t = inputs_.transforms.transforms[j].translation;
    const Vec omega = velocities[j].angular();
    const Vec v = velocities[j].linear();
    store(x[j], r * inertia.center_of_mass() + t);
    // Link momentum m v + ω × h (link axes), in world axes.
    const Vec momentum = r * (inertia.mass * v + omega.cross(inertia.first_moment));
    store(w[j], massless(inertia.mass) ? Vec::Zero() : Vec(momentum / inertia.mass));
    add(p[j], momentum);
    add(p[q], load(p[j]));
    // Angular momentum about the link origin, J ω + h × v, moved to the link's
    // centre of mass: L_c = L_o + (o − x) × p.
    add(h[j], r * (inertia.inertia.to_matrix() * omega + inertia.first_moment.cross(v)) +
                  (t - load(x[j])).cross(momentum));
  }
  divide_by_subtree_mass(inputs_, p);  // now the centre-of-mass velocities V

  const auto& masses = inputs_.subtree.subtree_masses;
  for (std::size_t j = n; j-- > 1;) {
    const std::uint64_t q = parent_of(inputs_, j);
    const Vec c_j = load(centers_[j]), v_j = load(p[j]);
    // The link's orbital term about its subtree's centre; then the subtree j,
    // complete here, moves to the centre of the parent's subtree.
    add(h[j], inputs_.inertias.inertias[j].mass * (load(x[j]) - c_j).cross(load(w[j]) - v_j));
    add(h[q], load(h[j]));
    add(h[q], masses[j] * (c_j - load(centers_[q])).cross(v_j - load(p[q])));
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (massless(masses[i])) store(h[i], Vec::Zero());
  }
  return {std::move(momentum_sums), std::move(momenta)};
}

void SubtreeSensorBatch::compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const {
  // Every model has the batch; the subtrees' sums over all links are formed only for a sensor.
  if (sensors.empty()) return;
  const auto& store = ctx.model.store();
  const auto* override_inertias = ctx.data.try_get<tarvensim_core::model::link::LinkInertias>();
  const SubtreeInputs inputs{store.get<tarvensim_core::model::scene::LowPhyScene>(),
                             store.get<tarvensim_core::model::subtree::SubtreeModel>(),
                             override_inertias != nullptr ? *override_inertias
                                                          : store.get<tarvensim_core::model::link::LinkInertias>(),
                             ctx.data.get<tarvensim_core::data::kinematics::GlobalTransforms>(), ctx.pools};
  const auto centers = SubtreeCenterOfMassComputer(inputs).compute();
  const auto [velocities, momenta] =
      SubtreeVelComputer(inputs, ctx.data.get<tarvensim_core::data::kinematics::LinkKinematics>(), *centers).compute();
  for (std::uint64_t i = 0; i < sensors.size(); ++i) {
    const SubtreeSensor& sensor = sensors[i];
    if (sensor.root >= centers->size()) {
      tarven_utils::fault(fmt::format("subtree sensor root {} beyond {} links", sensor.root, centers->size()));
    }
    const LinkVectors& quantity = sensor.kind == SubtreeSensor::Kind::Com      ? *centers
                                  : sensor.kind == SubtreeSensor::Kind::LinVel ? *velocities
                                                                               : *momenta;
    const auto [start, end] = get_sensor_value_range(i);
    if (end - start != 3) tarven_utils::fault("subtree sensor must have exactly three values");
    for (std::size_t k = 0; k < 3; ++k) ctx.values[start + k] = quantity[sensor.root][k];
  }
}

}  // namespace tarvensim_sensors::builtin::low
