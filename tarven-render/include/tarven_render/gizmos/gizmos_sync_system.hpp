#pragma once

#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::gizmos {

/// Empties the client's `GizmosCommands` into the frame: every settings change as its
/// own command, in call order, then one `GizmosCommands` with the draws, sent at every
/// sync (an empty draw list clears the shapes of the previous sync).
class GizmosSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::gizmos

TARVEN_TYPE_NAME(tarven_render::gizmos::GizmosSyncSystem, "tarven_render::gizmos::GizmosSyncSystem");
