#pragma once

// The client half of the renderer: the object a script holds for one render window. It
// starts the render service, keeps the client states that mirror what the window shows,
// turns the changes of one frame into one SyncFrame, sends it, and brings back what the
// service reports. Every operation runs on the calling thread; the service is reached
// only through the channels.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "gpu_ext/extension.hpp"
#include "tarven_render/asset/handle.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/capture/capture_task.hpp"
#include "tarven_render/client/client_request.hpp"
#include "tarven_render/client/init_message.hpp"
#include "tarven_render/client/render_error.hpp"
#include "tarven_render/client/sliced_wait.hpp"
#include "tarven_render/command/client_command.hpp"
#include "tarven_render/command/command_queue.hpp"
#include "tarven_render/command/service_event.hpp"
#include "tarven_render/event_buffer/event_buffer.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/framework/system/client_system_registry.hpp"
#include "tarven_render/load_model/load_model_response.hpp"
#include "tarven_render/load_model/render_launch_settings.hpp"
#include "tarven_render/options/app_options.hpp"
#include "tarven_render/platform/desktop/desktop_runner.hpp"
#include "tarven_render/platform/platform_runner.hpp"
#include "tarven_render/service/start_inner.hpp"
#include "tarven_render/transform/frame_data.hpp"
#include "tarven_utils/channel/channel.hpp"
#include "tarven_utils/channel/oneshot.hpp"

namespace tarven_render::client {

/// How long `launch` waits for the service to spawn the model's scenes.
inline constexpr std::chrono::milliseconds kLaunchWait{15000};
/// How long `load_export_buffers` waits for the service's buffer list.
inline constexpr std::chrono::milliseconds kExportBufferWait{2000};
/// The refusal of a batch-export app's second launch: its export buffers exist once.
inline constexpr std::string_view kBatchLaunchedOnce = "a batch render app can be launched only once";

class RenderApp {
public:
  /// Starts `entry`, the render service unless a test scripts one, (on its own thread,
  /// or on the main thread when one serves jobs and the app has a window) with the
  /// service's channel ends and a copy of `options`, then registers the built-in client
  /// states and systems, without waiting for the service: the first requests wait in
  /// their channel until it takes them. A built-in registration that fails is a fault.
  static std::unique_ptr<RenderApp> start(options::AppOptions options,
                                          platform::desktop::ServiceEntry entry = service::start_inner);

  RenderApp(const RenderApp&) = delete;
  RenderApp& operator=(const RenderApp&) = delete;
  /// Closes (a fault the service ended with is logged, not thrown), then releases the
  /// channels and states.
  ~RenderApp();

  /// Every wait of the client (a frame waiting for a free slot, a launch's reply, the
  /// export buffers, the captures) runs in slices of `kWaitSlice` and asks `check`
  /// between them; when it says so, the operation fails with `Interrupted`.
  void set_interrupt_check(InterruptCheck check) { interrupted_ = std::move(check); }

  /// Stores what `data` mirrors of the client's worlds, flushes every client system
  /// into one frame and sends it, waiting while two frames are queued; then drains the
  /// service's events and looks after the captures (with `wait_captures`, waits up to
  /// `capture::kCaptureWait` for every pending reply). `Interrupted` when the interrupt
  /// check gave up the wait for a slot (nothing sent) or for the replies (the frame
  /// sent, its captures still pending). `Closed` once the service is
  /// gone, after its thread has been joined: a fault it ended with is thrown here
  /// instead. `Capture` when a reply channel closed without a reply (Disconnected) or a
  /// reply was still missing after the wait (Empty); the frame was sent all the same.
  std::expected<void, RenderError> sync_inner(transform::FrameData data = transform::NoFrameData{},
                                              bool wait_captures = false);

  /// Shows `settings.model`, `repeat` times, in place of what the window showed, and
  /// waits up to `wait` for the service to spawn it. Refused before anything is sent
  /// (`Other`): while another launch waits, with `kBatchLaunchedOnce` once a launch of
  /// a batch-export app was sent, with "repeat must be greater than 0", and
  /// with "repeat and scene_options length must be same"; `InvalidFile` when a
  /// relative model path meets an unreadable working directory. A relative model path
  /// goes to the service absolute and normalised. Each dynamic texture of the model
  /// gets a client image (see `get_texture_handle`), a 1 × 1 stand-in until the reply
  /// gives its real size. `Closed` when the service is gone; `Other` "Failed to load
  /// model, error: {}" when no reply came in time or the service dropped the load.
  /// On the reply the camera mirror is replaced by the service's. `Interrupted` when
  /// the interrupt check gave up the wait (a reply coming later is dropped).
  std::expected<void, RenderError> launch(load_model::RenderLaunchSettings settings,
                                          std::chrono::milliseconds wait = kLaunchWait);

  /// The client image standing for the dynamic texture `name` of a launched model.
  const asset::Handle<asset::image::Image>* get_texture_handle(std::string_view name) const;

  /// Shows or hides every instance of the launched model, with the next frame.
  void set_all_scenes(bool visible);
  /// Shows or hides the instances at `indices`, in order, with the next frame; indices
  /// past the spawned instances are ignored by the service.
  void set_batch_scenes(std::vector<std::size_t> indices, bool visible);
  /// Shows or hides geometry group `group` (modulo 32); the new group mask. A change
  /// of the mask goes with the next frame; no change sends nothing.
  std::uint32_t set_group_visibility(std::uint32_t group, bool visible);

  /// Starts a new input period, then applies every event the service sent, in order;
  /// how many there were.
  std::size_t try_recv();

  /// With batch export on, waits up to 2 s for the service's exported buffers and keeps
  /// them; `Other` with the batch build's own text when the service could not build the
  /// batch, or "Could not get export buffer." when nothing came, the earlier list kept.
  std::expected<void, RenderError> load_export_buffers();

  /// A copy of exported buffer `index` sharing its handle.
  std::expected<gpu_ext::ExportBuffer, std::string> read_export_buffers(std::size_t index) const;

  /// Applies `command` to the client states, then queues it for the next frame.
  template <class C>
    requires std::derived_from<C, command::ClientCommand> && std::derived_from<C, command::SyncCommand>
  void queue_cmd(std::unique_ptr<C> command) {
    command->apply_to_client(states_);
    states_.require_mut<command::CommandQueue>().push(std::move(command));
  }

  // Cameras. Scene cameras are those of scene 0, numbered in model order; a camera the
  // launched model does not have is refused with "invalid scene camera index", nothing
  // changed or queued. The mirror in `CameraStateManager` changes at once, except for
  // the system camera's pose after a view change, which the service reports.

  /// The scene camera `camera` draws the window, or with none the system camera.
  std::expected<void, std::string> set_main_camera(std::optional<std::size_t> camera);
  std::expected<void, std::string> set_camera_active(std::size_t scene, std::size_t camera, bool active);
  void set_system_camera_active(bool active);
  /// Requests a capture of the system camera (index 0) with the next frame.
  capture::CaptureTask capture_system_camera();
  /// Writes the parts given into the mirror and sends them.
  void set_system_camera_pose(std::optional<Eigen::Vector3f> position, std::optional<Eigen::Quaternionf> rotation);
  /// Orbits the system camera around `lookat` (angles in degrees).
  void set_system_camera_view(const Eigen::Vector3f& lookat, float distance, float elevation, float azimuth);

  /// Asks the service to end and waits for its thread to end (see `DesktopRunner::stop`
  /// for the bound); harmless when repeated. `Interrupted` when the interrupt check gave
  /// the wait up: the service's thread is kept, for a later close.
  std::expected<void, RenderError> close();

  framework::state::ClientStateRegistry& states() { return states_; }
  const framework::state::ClientStateRegistry& states() const { return states_; }
  platform::PlatformRunner& runner() { return *runner_; }

private:
  RenderApp(tarven_utils::channel::Sender<ClientRequest> requests, tarven_utils::channel::Receiver<command::ServiceEventBox> events,
            tarven_utils::channel::Receiver<InitMessage> init, std::unique_ptr<platform::PlatformRunner> runner);

  void register_builtin_states(options::AppOptions options);
  /// The launch's request, checked, its path made absolute and its dynamic textures
  /// given images, to be answered on `reply`.
  std::expected<load_model::RenderLoadModelCmd, RenderError> load_request(
      load_model::RenderLaunchSettings settings, tarven_utils::channel::OneshotSender<load_model::LoadModelResponse> reply);
  /// Takes the service's answer to a launch into the camera mirror and the images.
  void apply_load_response(load_model::LoadModelResponse response);
  void register_builtin_systems();
  /// Queues `request`, waiting in slices while both slots are taken. A request the
  /// service can no longer take is dropped before its thread is joined.
  std::expected<void, RenderError> send_request(ClientRequest request);
  /// With `wait`, waits in slices for the reply of every pending capture.
  std::expected<void, RenderError> sync_captures(bool wait);

  tarven_utils::channel::Sender<ClientRequest> requests_;
  tarven_utils::channel::Receiver<command::ServiceEventBox> events_;
  tarven_utils::channel::Receiver<InitMessage> init_;
  framework::state::ClientStateRegistry states_;
  framework::system::ClientSystemRegistry systems_;
  std::unique_ptr<platform::PlatformRunner> runner_;
  event_buffer::EventBuffer event_buffer_;
  InterruptCheck interrupted_;
  /// A launch waits for its reply.
  bool launching_ = false;
  /// A launch request went to the service.
  bool launch_sent_ = false;
};

}  // namespace tarven_render::client
