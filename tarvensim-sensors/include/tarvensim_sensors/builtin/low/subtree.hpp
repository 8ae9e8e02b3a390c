#pragma once

// Subtree sensors: the centre of mass, its velocity and the angular momentum about
// it of the kinematic subtree rooted at one link. All three are computed for every
// link in two linear passes over the link list, then the requested entries copied.

#include <array>
#include <cstdint>
#include <vector>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/model/subtree/subtree_model.hpp"
#include "tarvensim_sensors/low/model/sensor_batch.hpp"

namespace tarvensim_sensors::builtin::low {

struct SubtreeSensor {
  /// The low-level link the subtree is rooted at.
  std::uint64_t root = 0;
  enum class Kind : std::uint8_t {
    /// Centre of mass, world frame.
    Com = 0,
    /// Velocity of the centre of mass, world axes.
    LinVel = 1,
    /// Angular momentum about the centre of mass, world axes.
    AngMom = 2,
  };
  Kind kind = Kind::Com;
  friend bool operator==(const SubtreeSensor&, const SubtreeSensor&) = default;
};

/// One world-axes vector per link, zero-filled when taken from the pools.
using LinkVectors = std::vector<std::array<float, 3>>;
using PooledLinkVectors = tarven_utils::mem::object::Guard<LinkVectors>;

/// The inputs of both passes: the scene (parents before children, every link but
/// link 0 with a parent), per-link inertias and subtree masses, world-to-link
/// transforms and link velocities (link axes, velocity of the link origin).
struct SubtreeInputs {
  const tarvensim_core::model::scene::LowPhyScene& scene;
  const tarvensim_core::model::subtree::SubtreeModel& subtree;
  const tarvensim_core::model::link::LinkInertias& inertias;
  const tarvensim_core::data::kinematics::GlobalTransforms& transforms;
  tarven_utils::mem::object::ObjectPoolsCell& pools;
};

/// Per link i, C[i] = Σ m_j x_j / M_i over the links j ≥ 1 of its subtree (x_j the
/// world centre of mass of link j, M_i the subtree mass); (0, 0, 0) when M_i is zero.
class SubtreeCenterOfMassComputer {
public:
  explicit SubtreeCenterOfMassComputer(const SubtreeInputs& inputs) : inputs_(inputs) {}
  PooledLinkVectors compute() const;

private:
  SubtreeInputs inputs_;
};

/// Per link i, the velocity of the subtree's centre of mass V[i] = Σ m_j ẋ_j / M_i
/// and the angular momentum about that centre
///   H[i] = Σ [R_j I_c,j R_jᵀ ω_j + m_j (x_j − C[i]) × (ẋ_j − V[i])],
/// both in world axes and (0, 0, 0) when M_i is zero.
class SubtreeVelComputer {
public:
  SubtreeVelComputer(const SubtreeInputs& inputs, const tarvensim_core::data::kinematics::LinkKinematics& kinematics,
                     const LinkVectors& centers)
      : inputs_(inputs), kinematics_(kinematics), centers_(centers) {}

  struct Result {
    PooledLinkVectors velocities;
    PooledLinkVectors momenta;
  };
  Result compute() const;

private:
  SubtreeInputs inputs_;
  const tarvensim_core::data::kinematics::LinkKinematics& kinematics_;
  const LinkVectors& centers_;
};

/// Three values per sensor: entry `root` of the quantity its kind names.
class SubtreeSensorBatch final
    : public tarvensim_sensors::low::model::SensorBatch<SubtreeSensorBatch, SubtreeSensor> {
public:
  static std::uint64_t value_count(const SubtreeSensor&) { return 3; }
  void compute_sensor_values(const tarvensim_sensors::low::model::SensorComputeContext& ctx) const override;
};

}  // namespace tarvensim_sensors::builtin::low

TARVEN_TYPE_NAME(tarvensim_sensors::builtin::low::SubtreeSensorBatch,
                 "tarvensim_sensors::builtin::low::SubtreeSensorBatch");
