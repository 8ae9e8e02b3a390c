// What the user does in the service's window reaches the client's Input, under Xvfb
// without a window manager, through a real client and its windowed service.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/picking/window_viewport.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "support/models.hpp"
#include "support/probe_command.hpp"
#include "support/service_script.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/client/service_channels.hpp"
#include "tarven_render/input/input.hpp"
#include "velkora_profiler/custom_metrics.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
namespace xt = app_framework_testing;
using namespace std::chrono_literals;
using af::input::KeyCode;

// Each service frame shows as a frame-count metric in the profiler's queue.
[[maybe_unused]] const int kProfilerOn = setenv("VELKORA_PROFILER", "1", 1);

/// A real windowed client; its probes ride on syncs.
struct WindowedClient {
  WindowedClient() {
    options::AppOptions options;
    options.render_diagnostics = true;
    app = client::RenderApp::start(options);
  }

  template <class T>
  std::optional<T> ask(std::function<T(af::ecs::World&)> question) {
    auto [reply, answer] = tarven_utils::channel::oneshot<T>();
    app->states().require_mut<command::CommandQueue>().push(
        std::make_unique<Probe<T>>(std::move(question), std::move(reply)));
    if (!app->sync_inner()) return std::nullopt;
    auto got = answer.recv_timeout(kServiceLimit);
    return got ? std::optional<T>(std::move(*got)) : std::nullopt;
  }

  /// The primary window's X11 id, once the window is open and has keyboard focus.
  std::string focused_window() {
    const auto give_up = std::chrono::steady_clock::now() + kServiceLimit;
    while (std::chrono::steady_clock::now() < give_up) {
      const auto id = ask<std::optional<unsigned long>>([](af::ecs::World& world) -> std::optional<unsigned long> {
        const auto primaries =
            af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities();
        if (primaries.size() != 1) return std::nullopt;
        return af::window::glfw::x11_window(world, primaries.front());
      });
      if (!id) break;
      if (*id) {
        const std::string window = std::to_string(**id);
        EXPECT_EQ(xt::xdotool({"windowfocus", "--sync", window}), 0);
        return window;
      }
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no window";
    return "0";
  }

  const input::Input& input() const { return app->states().require<input::Input>(); }

  std::unique_ptr<client::RenderApp> app;
};

/// Waits until the service has run `frames` more frames (a hang fails after the limit).
void pass_service_frames(int frames) {
  auto& metrics = velkora_profiler::custom_metrics::enable::get_metrics_cache();
  while (metrics.pop()) {
  }
  const auto give_up = std::chrono::steady_clock::now() + xt::kHangLimit;
  int seen = 0;
  while (seen < frames && std::chrono::steady_clock::now() < give_up) {
    if (auto metric = metrics.pop()) {
      seen += metric->name == "frame_count";
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  EXPECT_GE(seen, frames) << "the service ran too few frames";
}

TEST(ServiceInputWindow, AKeyPressedAndReleasedBetweenTwoSyncsIsJustPressedAndJustReleased) {
  WindowedClient client;
  (void)client.focused_window();
  ASSERT_EQ(xt::xdotool({"keydown", "a"}), 0);
  pass_service_frames(3);
  ASSERT_EQ(xt::xdotool({"keyup", "a"}), 0);
  pass_service_frames(3);
  ASSERT_TRUE(client.app->sync_inner());
  const auto& keys = client.input().keyboard;
  EXPECT_TRUE(keys.just_pressed(KeyCode::KeyA));
  EXPECT_TRUE(keys.just_released(KeyCode::KeyA));
  EXPECT_FALSE(keys.pressed(KeyCode::KeyA));
  client.app->close();
}

TEST(ServiceInputWindow, AnAppLeftUnsyncedForTenSecondsGetsABoundedNumberOfEventsWithEveryKeyPress) {
  WindowedClient client;
  (void)client.focused_window();
  (void)client.app->try_recv();  // what the window sent while it opened
  const auto until = std::chrono::steady_clock::now() + 10s;
  // Taps of ten letters, a few frames apart, while nothing is synced for ten seconds.
  const std::string letters = "qwertyuiop";
  for (char letter : letters) {
    ASSERT_EQ(xt::xdotool({"key", std::string(1, letter)}), 0);
    pass_service_frames(3);
  }
  std::this_thread::sleep_until(until);
  pass_service_frames(1);
  // The receiving half of the one sync: every event queued over the ten seconds.
  const std::size_t delivered = client.app->try_recv();
  std::printf("%zu events after ten seconds unsynced\n", delivered);
  EXPECT_LE(delivered, client::kEventSlots);
  const auto& keys = client.input().keyboard;
  for (char letter : letters) {
    const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (letter - 'a'));
    EXPECT_TRUE(keys.just_pressed(key)) << letter;
    EXPECT_TRUE(keys.just_released(key)) << letter;
    EXPECT_FALSE(keys.pressed(key)) << letter;
  }
  client.app->close();
}

/// The one 3-D camera's view: what maps a world point to a pixel of the window. With the
/// editor the camera draws into its viewport's rectangle of the window.
struct CameraView {
  Eigen::Matrix4f clip_from_world;
  af::picking::ViewportRect viewport;
};

std::optional<CameraView> only_camera_view(af::ecs::World& world) {
  const auto cameras = af::ecs::query<std::tuple<af::ecs::Ref<af::render::Camera>, af::ecs::Ref<af::render::Projection>,
                                                 af::ecs::Ref<af::transform::GlobalTransform>>,
                                      af::ecs::With<af::render::Camera3d>>(world)
                           .items();
  const auto windows = af::ecs::query<af::ecs::Ref<af::window::Window>, af::ecs::With<af::window::PrimaryWindow>>(world)
                           .items();
  if (cameras.size() != 1 || windows.size() != 1) return std::nullopt;
  const auto& [camera, projection, global] = cameras.front();
  const af::picking::ViewportRect viewport = af::picking::window_viewport(*camera, *std::get<0>(windows.front()));
  return CameraView{projection->clip_from_view(viewport.size.x(), viewport.size.y()) * global->affine.inverse().matrix(),
                    viewport};
}

constexpr const char* kNoCameraModel = R"(<mujoco>
  <worldbody>
    <geom type="box" size="0.2 0.2 0.2"/>
  </worldbody>
</mujoco>)";

TEST(ServiceInputWindow, ALeftClickBringsARayThatProjectsBackOntoTheClickedPixel) {
  WindowedClient client;
  const std::string window = client.focused_window();
  // Without scene cameras the system camera is the one 3-D camera.
  ASSERT_TRUE(client.app->launch({std::nullopt, model_from_mjcf(kNoCameraModel), 1, {}}));
  pass_service_frames(3);
  const auto before = client.ask<std::optional<CameraView>>(only_camera_view);
  ASSERT_TRUE(before && *before) << "one 3-D camera and one window";
  // A point of the 3-D view, a third of the way across and down (the editor's panels
  // around the viewport keep their clicks); the window's scale factor is 1 under Xvfb.
  const af::picking::ViewportRect& viewport = (*before)->viewport;
  const int x = int(viewport.min.x() + viewport.size.x() / 3), y = int(viewport.min.y() + viewport.size.y() / 3);
  ASSERT_EQ(xt::xdotool({"mousemove", "--window", window, "--sync", std::to_string(x), std::to_string(y)}), 0);
  pass_service_frames(2);
  ASSERT_EQ(xt::xdotool({"click", "1"}), 0);
  pass_service_frames(3);
  ASSERT_TRUE(client.app->sync_inner());
  const std::optional<af::picking::Ray3d> ray = client.input().mouse_ray;
  ASSERT_TRUE(ray);
  // The camera as it is now: it stood still since the click.
  const auto view = client.ask<std::optional<CameraView>>(only_camera_view);
  ASSERT_TRUE(view && *view) << "one 3-D camera and one window";
  EXPECT_NEAR(ray->direction.norm(), 1.0f, 1e-5f);
  // A point down the ray, p = origin + 5·direction, goes to clip space c = M·(p, 1);
  // its pixel is min + ((c.x/c.w + 1)/2 · width, (1 − c.y/c.w)/2 · height) of the
  // viewport, within one pixel of the cursor's.
  const Eigen::Vector3f point = ray->origin + 5.0f * ray->direction;
  const Eigen::Vector4f clip = (*view)->clip_from_world * point.homogeneous();
  const af::picking::ViewportRect& now = (*view)->viewport;
  const float pixel_x = now.min.x() + (clip.x() / clip.w() + 1.0f) / 2.0f * now.size.x();
  const float pixel_y = now.min.y() + (1.0f - clip.y() / clip.w()) / 2.0f * now.size.y();
  EXPECT_NEAR(pixel_x, x, 1.0f);
  EXPECT_NEAR(pixel_y, y, 1.0f);
  client.app->close();
}

}  // namespace
}  // namespace tarven_render::test
