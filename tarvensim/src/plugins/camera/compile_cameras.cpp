/*
 * Gathers the scene's cameras into one list and works out, for each, the low-level body that
 * carries it and its pose in that body's frame. Build reads the apparent model and the low scene,
 * hence the dependency on CompileLinkTree. CameraModel and LowTrackModel are matched by position:
 * entry i of one belongs to entry i of the other, and UpdateCamerasStage relies on that order at
 * run time.
 */
#include "tarvensim/plugins/camera/compile_cameras.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/update_cameras_stage.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/link/low_link_ops.hpp"

namespace tarvensim::plugins::camera {

namespace hl = tarvensim_hl;
using hl::model::apparent::ApparentModel;
using hl::model::Pose;

std::vector<hl::vsd2model::PluginDependency> CompileCameras::deps() const {
  return {hl::vsd2model::dependency_on<hl::compile::linktree::CompileLinkTree>()};
}

hl::vsd2model::BuildResult CompileCameras::build(hl::vsd2model::BuildContext& context) {
  const auto& [apparent, scene] =
      tarvensim_core::query::query<const ApparentModel&, const tarvensim_core::model::scene::LowPhyScene&>(
          context.model.store());
  const auto& hierarchy = context.world.hierarchy;
  std::vector<Camera> list;
  for (const auto& camera : hierarchy.cameras) list.push_back(convert_vsd_camera(camera, std::nullopt, apparent));
  auto links = hierarchy.iter_links();
  // k counts links without cameras too, because it must stay equal to the user link index that
  // low_link_maps is looked up by below.
  for (std::uint64_t k = 0; const auto* link = links.next(); ++k) {
    for (const auto& camera : link->cameras) list.push_back(convert_vsd_camera(camera, k, apparent));
  }

  std::vector<LowTrack> tracks;
  tracks.reserve(list.size());
  for (const Camera& camera : list) {
    const Pose local{camera.orientation, camera.position};
    if (!camera.link) {
      // World cameras are tied to body 0 with their pose unchanged.
      tracks.push_back({0, local});
      continue;
    }
    const auto& map = tarven_utils::at_checked(apparent.low_link_maps, *camera.link);
    Pose placed = local;
    if (map.offset) {
      // The offset's rotation maps carrying coordinates to the link's; its
      // transpose carries the camera's link-frame pose into the carrying frame.
      const Eigen::Quaternionf offset_rotation(Eigen::Matrix3f(map.offset->rotation.transpose()));
      placed = {(offset_rotation * local.rotation).normalized(),
                hl::model::link::transform_point_to_low(map, local.position)};
    }
    tracks.push_back({hl::model::link::carrying_index(map, scene.links.size()), placed});
  }

  const auto& free_camera = context.world.free_camera;
  // Has to be read before std::move(list) below, which leaves the vector in an unspecified state.
  const bool has_cameras = !list.empty();
  auto model = CameraModel::make(system_camera(free_camera), std::move(list), free_camera.azimuth,
                                 free_camera.elevation);
  if (!model) return std::unexpected(hl::vsd2model::CompileError(hl::vsd2model::InvalidScene{model.error()}));
  context.model.add_module(std::move(*model));
  context.model.add_module(LowTrackModel(std::move(tracks)));
  // Both modules are added even when there are no cameras, but the stage is then not scheduled. It
  // reads the global transforms, so in both graphs it has to run after ForwardKinematic.
  if (has_cameras) {
    const std::vector fk{tarvensim_core::graph::stage_type<tarvensim_core::pipeline::forward::ForwardKinematic>()};
    context.pipeline.step_graph.add(UpdateCamerasStage{}, fk);
    context.pipeline.forward_kinematics_graph.add(UpdateCamerasStage{}, fk);
  }
  return {};
}

}  // namespace tarvensim::plugins::camera
