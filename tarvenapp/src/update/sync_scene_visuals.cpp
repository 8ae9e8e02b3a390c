/*
 * Copies poses from the simulator's state to the entities that draw it, one synced scene at a
 * time. Link poses are computed here from the model view and the instance's state, while camera
 * poses are read from the state as they are; both then go to the helpers that write the
 * transforms.
 */
#include <algorithm>
#include <vector>

#include "simulate_systems.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::update {

void sys_sync_visuals(app_framework::app::Res<tarvensim::TarvenSim> sim, SyncedScenes scenes, Transforms transforms) {
  if (!sim->model) return;
  const tarvensim_hl::model::SceneTreeViewer view(*sim->model);
  const auto& instances = sim->instances.instances;
  scenes.for_each([&](const scene::SyncSceneVisualFromPhysics& sync, const scene::SceneVisualization& visuals) {
    const tarvensim_core::data::InstanceState& state = tarven_utils::at_checked(instances, sync.instance).state;
    // The shorter list sets the count: with 5 links and 3 link entities, just links 0 to 2 get a
    // pose.
    const std::size_t links = std::min(view.apparent().links.size(), visuals.links.size());
    std::vector<tarvensim_hl::model::Pose> poses;
    poses.reserve(links);
    for (std::size_t i = 0; i < links; ++i) poses.push_back(view.link(i).get_pose(state));
    sync_link_visuals(visuals.links, transforms, poses);
    // A world spawned without cameras has no camera entities for the model's poses.
    sync_camera_pose_to_visual(visuals.cameras, transforms, state.get<tarvensim::plugins::camera::CameraData>().poses);
  });
}

}  // namespace tarvenapp::update
