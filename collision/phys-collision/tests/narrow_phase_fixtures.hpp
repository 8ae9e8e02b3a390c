#pragma once

// Shared helpers of the narrow-phase tests: a callback that records every report,
// pushing pairs, and catching faults.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/convex_contact_manifold/convex_contact_manifold.hpp"
#include "phys_collision/traits/collision_call_back.hpp"
#include "tarven_utils/fault.hpp"

namespace narrow_phase_fixtures {

using phys_collision::concave_manifold::ConcaveManifold;
using phys_collision::convex_contact_manifold::ConvexContactManifold;

struct Report {
  std::uint64_t pair_id;
  std::variant<ConvexContactManifold, ConcaveManifold> manifold;

  const ConvexContactManifold& convex() const { return std::get<ConvexContactManifold>(manifold); }
  const ConcaveManifold& concave() const { return std::get<ConcaveManifold>(manifold); }
};

/// Keeps a copy of every reported manifold, in report order.
class RecordingCallback : public phys_collision::traits::CollisionCallBack {
public:
  void on_pair_complete(std::uint64_t pair_id, const phys_collision::traits::ManifoldRef& manifold) override {
    if (manifold.index() == 0) {
      reports.push_back({pair_id, std::get<0>(manifold).get()});
    } else {
      reports.push_back({pair_id, std::get<1>(manifold).get()});
    }
  }

  std::vector<std::uint64_t> pair_ids() const {
    std::vector<std::uint64_t> ids;
    for (const Report& report : reports) ids.push_back(report.pair_id);
    return ids;
  }

  std::vector<Report> reports;
};

/// A world placement: position and orientation.
struct Pose {
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
};

/// Pushes (a at pose_a, b at pose_b) as the contact pipeline does.
inline void push(phys_collision::collision_tasks::batches::Batches& batches, std::uint64_t pair_id,
                 const phys_collision::shapes::shape::Shape& a, const Pose& pose_a,
                 const phys_collision::shapes::shape::Shape& b, const Pose& pose_b, float margin,
                 const phys_collision::shapes::container::ShapeContainer* container = nullptr) {
  const Eigen::Vector3f offset_b = pose_b.position - pose_a.position;
  batches.push(pair_id, {a, b, offset_b, pose_a.orientation, pose_b.orientation}, container, margin);
}

}  // namespace narrow_phase_fixtures
