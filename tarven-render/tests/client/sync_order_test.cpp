// One sync of a client with a window, every kind of change made before it: the frame the
// service receives, and applies in list order, holds them in the fixed order of the
// client systems, whatever the order of the calls.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_service.hpp"
#include "support/service_script.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarven_render/gizmos/gizmos_commands.hpp"
#include "tarven_render/widget/widgets.hpp"

namespace tarven_render::client {
namespace {

using namespace std::chrono_literals;
using asset::image::Image;

TEST(SyncOrder, OptionsGizmosPosesCameraCommandsCapturesImagesThenWidgets) {
  auto [frames_sender, frames] = tarven_utils::channel::unbounded<std::vector<std::string>>();
  // Reports each frame and applies nothing: the commands need the shell's world.
  auto app = RenderApp::start(
      test::headless_options(false),
      [frames_sender](ServiceChannels channels, options::AppOptions) {
        while (auto request = channels.requests.recv()) {
          auto* sync = std::get_if<ClientRequest::Sync>(&request->value);
          if (!sync) return;
          std::vector<std::string> seen;
          for (const auto& command : sync->frame.commands) seen.push_back(testing::describe(*command));
          (void)frames_sender.send(std::move(seen));
        }
      });
  auto& states = app->states();

  // The calls in the reverse of the frame's order.
  auto image = states.require_mut<asset::AssetSet<Image>>().add(
      *Image::from_pixels(std::vector<std::uint8_t>{1, 2, 3}, 1, 1, 3, true, false));
  states.require_mut<widget::Widgets>().add(widget::image_widget::ImageWidget{{}, image});
  capture::CaptureTask capture = app->capture_system_camera();
  app->set_system_camera_pose(Eigen::Vector3f(1, 2, 3), std::nullopt);
  states.require_mut<gizmos::GizmosCommands>().draw_line({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  states.require_mut<command::Tracked<options::AppOptions>>().modify().left_panel_vis = true;
  ASSERT_TRUE(app->sync_inner(transform::RawLinkPoses{{transform::PoseRecord{}}}));

  const auto frame = frames.recv_timeout(test::kServiceLimit);
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, (std::vector<std::string>{"options", "gizmos", "link poses", "lidar clear", "system camera pose",
                                              "captures", "images", "image widget"}));
  app->close();
}

}  // namespace
}  // namespace tarven_render::client
