#pragma once

// How captures travel: CaptureSyncSystem moves the requests of one frame into one
// SyncCaptures command, which the service applies by running process_capture on them.

#include <vector>

#include "tarven_render/capture/capture_req.hpp"
#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::capture {

class SyncCaptures final : public command::SyncCommand {
public:
  explicit SyncCaptures(std::vector<CaptureReq> reqs) : reqs_(std::move(reqs)) {}
  void apply(app_framework::ecs::World& world) && override;
  const std::vector<CaptureReq>& reqs() const { return reqs_; }

private:
  std::vector<CaptureReq> reqs_;
};

/// Appends one SyncCaptures with the recorded requests; nothing when there are none.
class CaptureSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const override;
};

}  // namespace tarven_render::capture

TARVEN_TYPE_NAME(tarven_render::capture::CaptureSyncSystem, "tarven_render::capture::CaptureSyncSystem");
