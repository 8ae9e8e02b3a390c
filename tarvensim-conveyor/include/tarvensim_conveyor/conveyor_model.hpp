#pragma once

// The compiled conveyors of a model: one surface per conveyor collider.

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/surface_vel/surface_vels.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "tarvensim_conveyor/conveyor_desc.hpp"

namespace tarvensim_collision::low::data {
class ContactData;
class ContactPipelineData;
}  // namespace tarvensim_collision::low::data

namespace tarvensim_conveyor {

/// One collider of a conveyor link.
struct ConveyorSurface {
  /// Low-level index of the driving joint (hinge or slide).
  std::uint64_t joint = 0;
  std::uint64_t collider = 0;
  /// Low-level link of the conveyor.
  std::uint64_t link = 0;
  float gain = 1.0f;
  /// Unit belt direction or roller axis, in the link's frame.
  Eigen::Vector3f axis = Eigen::Vector3f::UnitX();
  /// A point of the roller axis, in the link's frame.
  Eigen::Vector3f rollpos = Eigen::Vector3f::Zero();
  bool circular = false;

  friend bool operator==(const ConveyorSurface&, const ConveyorSurface&) = default;
};

/// The conveyor surfaces of a model.
struct LowConveyors {
  std::vector<ConveyorSurface> surfaces;

  /// One surface-velocity entry per contact of each conveyor collider, after
  /// the narrow phase. With (R, t) the link's world transform, w = R·axis and
  /// p_r = R·rollpos + t, the entry of a contact at point p (moved to the
  /// conveyor's side, p + depth·n, when the conveyor is the contact's second
  /// collider) is (the joint's degree of freedom, s·gain·v) with v = w (straight)
  /// or w × (p − p_r) (circular), s = −1 when the conveyor link is the
  /// contact's first link and +1 otherwise, filed under (link, contact index)
  /// with the driving joint's articulation. Nothing happens while the
  /// collider-to-contacts index is empty.
  void build_surface_vels(const tarvensim_core::model::scene::LowPhyScene& scene,
                          const tarvensim_core::data::InstanceState& world,
                          tarvensim_collision::low::data::ContactPipelineData& pipeline) const;

  friend bool operator==(const LowConveyors&, const LowConveyors&) = default;
};

/// The articulation of the driving joint of `surface`. Faults when the joint
/// does not have one degree of freedom or its link lies in no articulation
/// (both refused when the model is compiled).
std::uint64_t driving_articulation(const tarvensim_core::model::scene::LowPhyScene& scene,
                                   const ConveyorSurface& surface);

class ConveyorModel final : public tarvensim_core::anyset::Storable<ConveyorModel, tarvensim_core::plugin::Module> {
public:
  LowConveyors surfaces;
  std::vector<ConveyorDesc> descs;
};

}  // namespace tarvensim_conveyor

TARVEN_TYPE_NAME(tarvensim_conveyor::ConveyorModel, "tarvensim_conveyor::ConveyorModel");
