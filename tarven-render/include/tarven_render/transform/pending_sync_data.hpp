#pragma once

// What one sync mirrors of the client's worlds: link poses, camera poses, geometry
// sizes and lidar clouds. A sync stores it at its start; the transform sync system
// takes it in the same sync's flush, so nothing is sent twice.

#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tarven_render/transform/pose_record.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim/lidar/lidar_cloud.hpp"

namespace tarven_render::transform {

/// The lidar clouds of a frame: left as they are, cleared, or replaced.
struct LidarPointsSync {
  struct NoUpdate {};
  struct Clear {};
  struct Set {
    std::vector<tarvensim::lidar::LidarCloud> clouds;
    tarvensim::lidar::LidarVisualOverrides overrides;
  };

  std::variant<NoUpdate, Clear, Set> value;
};

/// One world's current geometry sizes (three floats per geometry, model geometry
/// order), or none for a world whose sizes were never changed.
using WorldGeomSizes = std::optional<std::vector<std::array<float, 3>>>;

struct SyncData {
  /// Every link of every world, world-major.
  std::optional<std::vector<PoseRecord>> link_poses;
  /// Every model camera of every world, world-major.
  std::optional<std::vector<PoseRecord>> camera_poses;
  /// One entry per world.
  std::optional<std::vector<WorldGeomSizes>> geom_sizes;
  LidarPointsSync lidar_points;
};

/// Client state: the data of the sync in progress, if any.
class PendingSyncData {
public:
  /// Replaces whatever was pending.
  void set(SyncData data) { pending_ = std::move(data); }
  /// The pending data, leaving nothing pending.
  std::optional<SyncData> take() { return std::exchange(pending_, std::nullopt); }

private:
  std::optional<SyncData> pending_;
};

}  // namespace tarven_render::transform

TARVEN_TYPE_NAME(tarven_render::transform::PendingSyncData, "tarven_render::transform::PendingSyncData");
