#pragma once

#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::transform {

/// Warned once per process when link poses come without camera poses.
inline constexpr const char* kRawPoseWarning = "Unable to sync camera poses while transforms are updated via raw poses.";

/// Turns the pending sync data into the frame's pose, scale and lidar commands, in
/// this order: link poses; camera poses, only with link poses (raw link poses alone
/// warn once); geometry sizes; a lidar clear or set. Nothing pending adds nothing.
class TransformSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::transform

TARVEN_TYPE_NAME(tarven_render::transform::TransformSyncSystem, "tarven_render::transform::TransformSyncSystem");
