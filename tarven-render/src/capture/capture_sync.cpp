/*
 * Moves capture requests from client to world: flush empties the list held by Captures into one
 * SyncCaptures command, or none when it is empty, and apply passes them to process_capture.
 */
#include "tarven_render/capture/capture_sync.hpp"

#include "tarven_render/capture/captures.hpp"
#include "tarven_render/capture/process_capture.hpp"

namespace tarven_render::capture {

void SyncCaptures::apply(app_framework::ecs::World& world) && { process_capture(world, std::move(reqs_)); }

void CaptureSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  std::vector<CaptureReq> reqs = states.require_mut<Captures>().take_reqs();
  if (!reqs.empty()) frame.push_back(std::make_unique<SyncCaptures>(std::move(reqs)));
}

}  // namespace tarven_render::capture
