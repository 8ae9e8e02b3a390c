/*
 * Runs the client end of the render service: it starts the service runner, owns the client states
 * and sync systems, and exchanges data with the service over channels. A frame goes through
 * sync_inner, which flushes the systems into a command list, sends that list as one request,
 * applies the events that have come back and then deals with captures. Blocking waits run in
 * slices so that interrupted_ can end them early. Closing goes through the runner, either by an
 * explicit close or from the destructor.
 */
#include "tarven_render/client/render_app.hpp"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "client/log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/asset/image/image_asset_sync_system.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/capture/capture_sync.hpp"
#include "tarven_render/capture/captures.hpp"
#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/command/tracked.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/gizmos/gizmos_sync_system.hpp"
#include "tarven_render/gui/ctrl_id_state.hpp"
#include "tarven_render/input/input.hpp"
#include "tarven_render/load_model/export_buffers.hpp"
#include "tarven_render/load_model/texture_name_handles.hpp"
#include "tarven_render/options/tracked_options_sync_system.hpp"
#include "tarven_render/render/display_group_state.hpp"
#include "tarven_render/transform/pending_sync_data.hpp"
#include "tarven_render/transform/transform_sync_system.hpp"
#include "tarven_render/widget/widgets.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::client {

namespace {

// Treats a failed registration as a fault, not as an error to return, since the built-in set is
// fixed and a refusal cannot be handled by the caller.
template <class Registered>
void expect_registered(Registered result, std::string_view what) {
  if (!result) tarven_utils::fault(fmt::format("{}: {}", what, result.error().debug()));
}

}  // namespace

std::unique_ptr<RenderApp> RenderApp::start(options::AppOptions options, platform::desktop::ServiceEntry entry) {
  // The request and event channels are bounded, so a full request queue makes send_request wait;
  // the init channel has no bound.
  auto [requests, request_receiver] = tarven_utils::channel::bounded<ClientRequest>(kRequestSlots);
  auto [event_sender, events] = tarven_utils::channel::bounded<command::ServiceEventBox>(kEventSlots);
  auto [init_sender, init] = tarven_utils::channel::unbounded<InitMessage>();
  // The runner takes the service ends of the three channels, and the app keeps the opposite ends.
  // The options are passed without a move because the client states need them afterwards.
  std::unique_ptr<platform::PlatformRunner> runner = platform::desktop::DesktopRunner::start(
      std::move(entry),
      ServiceChannels{std::move(request_receiver), std::move(event_sender), std::move(init_sender)}, options);
  std::unique_ptr<RenderApp> app(
      new RenderApp(std::move(requests), std::move(events), std::move(init), std::move(runner)));
  // Moves the options away, so it has to come after the runner has started with them.
  app->register_builtin_states(std::move(options));
  app->register_builtin_systems();
  return app;
}

RenderApp::RenderApp(tarven_utils::channel::Sender<ClientRequest> requests, tarven_utils::channel::Receiver<command::ServiceEventBox> events,
                     tarven_utils::channel::Receiver<InitMessage> init, std::unique_ptr<platform::PlatformRunner> runner)
    : requests_(std::move(requests)), events_(std::move(events)), init_(std::move(init)), runner_(std::move(runner)) {}

RenderApp::~RenderApp() {
  try {
    // Without the check: the destructor waits until the bound.
    interrupted_ = {};
    (void)close();
  } catch (const std::exception& fault) {
    // An exception leaving a destructor would end the process, so a fault raised while closing is
    // only logged.
    TARVEN_LOG_ERROR(kLogTarget, "Render service ended with a fault: {}", fault.what());
  }
}

void RenderApp::register_builtin_states(options::AppOptions options) {
  constexpr std::string_view kFailed = "failed to register builtin client states";
  // Read before the options are moved into their Tracked state below.
  const bool headless = options.headless;
  expect_registered(states_.register_state(camera::CameraStateManager{}), kFailed);
  // The service got these options at start: nothing to send until they change.
  expect_registered(states_.register_state(command::Tracked<options::AppOptions>(std::move(options))), kFailed);
  expect_registered(states_.register_state(render::DisplayGroupState{}), kFailed);
  expect_registered(states_.register_state(input::Input{}), kFailed);
  expect_registered(states_.register_state(gui::CtrlIdState{}), kFailed);
  expect_registered(states_.register_state(command::CommandQueue{}), kFailed);
  expect_registered(states_.register_state(gizmos::GizmosCommands{}), kFailed);
  expect_registered(states_.register_state(transform::PendingSyncData{}), kFailed);
  expect_registered(states_.register_state(capture::Captures{}), kFailed);
  expect_registered(states_.register_state(asset::AssetSet<asset::image::Image>{}), kFailed);
  expect_registered(states_.register_state(load_model::TextureNameHandles{}), kFailed);
  expect_registered(states_.register_state(load_model::ExportBuffers{}), kFailed);
  // A headless client has no Widgets state, so code that requires it must allow for that.
  if (!headless) expect_registered(states_.register_state(widget::Widgets{}), kFailed);
}

// Systems registered here add their commands to the list when sync_inner flushes.
// CaptureSyncSystem is the one that sends out requests collected by Captures.
void RenderApp::register_builtin_systems() {
  constexpr std::string_view kFailed = "failed to register builtin client systems";
  expect_registered(systems_.register_system<options::TrackedOptionsSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<gizmos::GizmosSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<transform::TransformSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<command::CommandQueueSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<capture::CaptureSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<asset::image::ImageAssetSyncSystem>(), kFailed);
  expect_registered(systems_.register_system<widget::WidgetSyncSystem>(), kFailed);
}

// The order matters: frame data is stored before the flush, and captures are waited for only after
// the send, since their requests travel in that same frame. A failed send returns at once, leaving
// events unread and captures not synced.
std::expected<void, RenderError> RenderApp::sync_inner(transform::FrameData data, bool wait_captures) {
  const bool lidar_point_vis = states_.require<command::Tracked<options::AppOptions>>().value().lidar_point_vis;
  states_.require_mut<transform::PendingSyncData>().set(transform::sync_data_of(std::move(data), lidar_point_vis));
  command::CommandList commands;
  systems_.flush(states_, commands);
  if (auto sent = send_request(ClientRequest{ClientRequest::Sync{command::SyncFrame{std::move(commands)}}}); !sent)
    return sent;
  // Events are applied even when the capture step afterwards fails or times out.
  try_recv();
  return sync_captures(wait_captures);
}

// Blocks while the request queue is full, without a time limit: only a successful send, a
// disconnected service or an interruption ends the wait.
std::expected<void, RenderError> RenderApp::send_request(ClientRequest request) {
  bool disconnected = false;
  const WaitOutcome outcome = wait_in_slices(Clock::time_point::max(), interrupted_, [&](Clock::time_point until) {
    auto sent = requests_.send_deadline(std::move(request), until);
    if (sent) return true;
    // A request that cannot go is dropped here, with the failed send.
    disconnected = sent.error().kind == tarven_utils::channel::SendTimeoutKind::Disconnected;
    // The attempt moved the request into the channel call, and a timeout hands it back. It must be
    // restored here, or the next slice would send a moved-from request.
    if (!disconnected) request = std::move(sent.error().value);
    return disconnected;
  });
  // The callback also returns true on a disconnect, so outcome alone would look like success; the
  // flag has to be tested first.
  if (disconnected) return std::unexpected(runner_->handle_request_disconnect());
  if (outcome == WaitOutcome::Interrupted) return std::unexpected(RenderError{RenderError::Interrupted{}});
  return {};
}

// Without wait, Captures::sync does its housekeeping and succeeds at once, so one slice is enough.
// With it, an Empty result leads to another slice until kCaptureWait is used up, and the last
// error is then returned as a Capture error.
std::expected<void, RenderError> RenderApp::sync_captures(bool wait) {
  auto& captures = states_.require_mut<capture::Captures>();
  std::expected<void, tarven_utils::channel::TryRecvError> captured;
  // Each slice waits for what is still pending; replies already in stay taken.
  const WaitOutcome outcome =
      wait_in_slices(Clock::now() + capture::kCaptureWait, interrupted_, [&](Clock::time_point until) {
        // Rounded up, so a remainder of 0.4 ms becomes a wait of 1 ms and not of zero.
        captured = captures.sync(wait, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()));
        // True ends the waiting: either everything is in, or the error is a disconnect, which more
        // time would not cure.
        return captured.has_value() || captured.error() != tarven_utils::channel::TryRecvError::Empty;
      });
  if (outcome == WaitOutcome::Interrupted) return std::unexpected(RenderError{RenderError::Interrupted{}});
  if (!captured) return std::unexpected(RenderError{RenderError::Capture{captured.error()}});
  return {};
}

// Applies the events already queued without waiting for more, and returns their number. Input and
// the event buffer are cleared first, so afterwards they reflect this call alone.
std::size_t RenderApp::try_recv() {
  states_.require_mut<input::Input>().clear();
  event_buffer_.clear();
  std::size_t applied = 0;
  // The count rises after an event has been applied: three queued events give 3, an empty queue
  // gives 0.
  for (; auto event = events_.try_recv(); ++applied) std::move(**event).apply(states_, event_buffer_);
  return applied;
}

// Does nothing unless batch export is on. Otherwise it waits up to kExportBufferWait for the init
// message, and the buffers become readable through read_export_buffers only once this has
// succeeded.
std::expected<void, RenderError> RenderApp::load_export_buffers() {
  if (!states_.require<command::Tracked<options::AppOptions>>().value().batch_export) return {};
  auto message = recv_in_slices(init_, Clock::now() + kExportBufferWait, interrupted_);
  // Three layers are unwrapped in turn: the outer one is empty on interruption, the next when no
  // message was received, and the message itself may carry an error text from the service.
  if (!message) return std::unexpected(RenderError{RenderError::Interrupted{}});
  if (!*message) return std::unexpected(RenderError{RenderError::Other{"Could not get export buffer."}});
  if (!(*message)->buffers) return std::unexpected(RenderError{RenderError::Other{(*message)->buffers.error()}});
  states_.require_mut<load_model::ExportBuffers>().buffers = std::move(*(*message)->buffers);
  return {};
}

std::expected<gpu_ext::ExportBuffer, std::string> RenderApp::read_export_buffers(std::size_t index) const {
  const auto& buffers = states_.require<load_model::ExportBuffers>().buffers;
  // Buffers that were never loaded and an index past the end give the same error; with two
  // buffers, 0 and 1 are valid.
  if (!buffers || index >= buffers->size()) {
    return std::unexpected(fmt::format("Could not read export buffer with index :{}", index));
  }
  return (*buffers)[index];
}

std::expected<void, RenderError> RenderApp::close() {
  // A false result from stop is reported as an interruption. The destructor calls this again with
  // the interrupt check removed.
  if (!runner_->stop(requests_, interrupted_)) return std::unexpected(RenderError{RenderError::Interrupted{}});
  return {};
}

}  // namespace tarven_render::client
