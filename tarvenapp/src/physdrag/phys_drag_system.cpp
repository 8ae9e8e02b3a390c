/*
 * Carries the drag target into the first simulation instance and draws the drag. The newest
 * message is kept in the dragger resource and copied from there into the instance's drag data each
 * frame; the grabbed point, the target and the line between them are then drawn from that data.
 */
#include "drag_systems.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"

namespace tarvenapp::physdrag {

namespace af = app_framework;
using tarvensim::plugins::pickdrag::PickDrager;

namespace {

constexpr af::gizmos::LinearRgba kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr af::gizmos::LinearRgba kRed{1.0f, 0.0f, 0.0f, 1.0f};

Eigen::Isometry3f at(const Eigen::Vector3f& point) {
  Eigen::Isometry3f placed = Eigen::Isometry3f::Identity();
  placed.translation() = point;
  return placed;
}

/// The grabbed point in world coordinates. The link's transform maps world coordinates
/// to the link's, so the point is Rᵀ·local + p.
Eigen::Vector3f anchor_in_world(const tarvensim_core::data::InstanceState& world, const PickDrager& drag) {
  const auto& transforms = world.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
  // The optional link is dereferenced here without a test, so the caller must have checked that it
  // holds a value.
  const auto& frame = tarven_utils::at_checked(transforms, *drag.link);
  // With no rotation, a translation of (1, 0, 0) and a local anchor of (0, 0.5, 0), the result is
  // (1, 0.5, 0).
  return frame.rotation.transpose() * drag.local_anchor + frame.translation;
}

// A missing store and a group without an entry both count as disabled.
bool line_gizmos_enabled(const std::optional<af::app::Res<af::gizmos::GizmoConfigStore>>& configs) {
  if (!configs) return false;
  const af::gizmos::GizmoConfig* config =
      (*configs)->find(tarven_utils::type_name<af::gizmos::DefaultGizmoConfigGroup>());
  return config && config->enabled;
}

}  // namespace

void phys_drag_system(af::app::MessageReader<DragTargetEvent> targets, af::app::ResMut<PhysDragger> dragger,
                      af::app::ResMut<tarvensim::TarvenSim> sim,
                      af::app::ResMut<af::gizmos::Gizmos<af::gizmos::DefaultGizmoConfigGroup>> gizmos,
                      std::optional<af::app::Res<af::gizmos::GizmoConfigStore>> configs) {
  const std::vector<const DragTargetEvent*> received = targets.read();
  // Of several messages in one frame the last wins; with none, the stored target is kept. This
  // comes before the exits below, so a target is remembered even when there is no instance or drag
  // data yet.
  if (!received.empty()) dragger->target = received.back()->target;
  if (sim.read().instances.instances.empty()) return;
  tarvensim_core::data::InstanceState& world = sim->instances.instances[0].state;
  PickDrager* drag = world.try_get_mut<PickDrager>();
  if (!drag) return;
  // Every frame, so that the target stays in force while the cursor rests.
  if (dragger.read().target) drag->target = *dragger.read().target;

  // The link is empty once a drag has been released, so nothing is drawn then, and anchor_in_world
  // is never reached without one.
  if (!dragger.read().draw_gizmos || !drag->link) return;
  const Eigen::Vector3f anchor = anchor_in_world(world, *drag);
  gizmos->sphere(at(anchor), 0.02f, kGreen, 32);
  if (line_gizmos_enabled(configs)) gizmos->line(anchor, drag->target, kRed);
  gizmos->sphere(at(drag->target), 0.015f, kRed, 32);
}

}  // namespace tarvenapp::physdrag
