#pragma once

#include "tarven_render/command/tracked.hpp"
#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::options {

/// Sends the app options with the frame after they changed, once.
class TrackedOptionsSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::options

TARVEN_TYPE_NAME(tarven_render::options::TrackedOptionsSyncSystem, "tarven_render::options::TrackedOptionsSyncSystem");
