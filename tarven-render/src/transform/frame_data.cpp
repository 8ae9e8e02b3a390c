/*
 * Turns one frame's data into the changes to make to the rendered scenes. Raw link poses pass
 * straight through, a set of worlds is expanded into poses, sizes and lidar points, and any other
 * frame touches the lidar points at most.
 */
#include "tarven_render/transform/frame_data.hpp"

#include "tarven_render/transform/world_poses.hpp"
#include "tarvensim/lidar/compute_render_lidar_clouds.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarven_render::transform {

namespace {

namespace lidar = tarvensim::lidar;

LidarPointsSync clear() { return {LidarPointsSync::Clear{}}; }

SyncData of_worlds(const WorldsFrame& frame, bool lidar_point_vis) {
  const tarvensim_hl::model::SceneTreeViewer viewer(frame.model);
  SyncData data;
  // Created before the loop, so a frame with no worlds yields an empty list rather than an absent
  // one.
  data.link_poses.emplace();
  for (const tarvensim_core::data::InstanceState* world : frame.worlds) append_link_poses(viewer, *world, *data.link_poses);
  data.camera_poses = get_camera_poses(frame.worlds);
  if (frame.reset) {
    data.geom_sizes.emplace();
    for (const tarvensim_core::data::InstanceState* world : frame.worlds) {
      const auto* sizes = world->try_get<tarvensim_hl::model::collider::GeomSizes>();
      // A world without GeomSizes still gets an entry, which keeps positions aligned: if only the
      // second of three worlds lacks them, the result is sizes, nullopt, sizes.
      data.geom_sizes->push_back(sizes ? WorldGeomSizes(sizes->sizes) : std::nullopt);
    }
  }
  // Clouds are computed for the first world alone, and the emptiness test protects front().
  if (lidar_point_vis && !frame.worlds.empty()) {
    const auto& modules = frame.model.store();
    data.lidar_points = {LidarPointsSync::Set{lidar::compute_render_lidar_clouds(modules, frame.worlds.front()),
                                              lidar::lidar_visual_overrides(modules)}};
  } else {
    data.lidar_points = clear();
  }
  return data;
}

}  // namespace

SyncData sync_data_of(FrameData data, bool lidar_point_vis) {
  if (auto* raw = std::get_if<RawLinkPoses>(&data)) return SyncData{std::move(raw->link_poses), {}, {}, clear()};
  if (const auto* worlds = std::get_if<WorldsFrame>(&data)) return of_worlds(*worlds, lidar_point_vis);
  // With lidar shown, NoUpdate leaves the present points alone; with it hidden they are cleared.
  return SyncData{{}, {}, {}, lidar_point_vis ? LidarPointsSync{LidarPointsSync::NoUpdate{}} : clear()};
}

}  // namespace tarven_render::transform
