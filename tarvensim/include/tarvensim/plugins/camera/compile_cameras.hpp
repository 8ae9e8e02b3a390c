#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim::plugins::camera {

/// Compile step of the scene's cameras: adds `CameraModel` (two cameras of one
/// name refuse the scene with "Camera name '{}' is not unique") and
/// `LowTrackModel`, and, when there is a camera, `UpdateCamerasStage` after
/// `ForwardKinematic` in the step and forward-kinematics graphs.
class CompileCameras final : public tarvensim_hl::vsd2model::PluginBase<CompileCameras> {
public:
  /// `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim::plugins::camera

TARVEN_TYPE_NAME(tarvensim::plugins::camera::CompileCameras, "tarvensim::plugins::camera::CompileCameras");
