// A seeded random run of client operations against the real headless service showing
// two worlds of a two-camera model, half of them invalid: the client refuses what it
// can, the service warns about or ignores the rest, and it goes on applying frames.

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/inspected_client.hpp"
#include "support/models.hpp"
#include "tarven_render/asset/asset_commands.hpp"
#include "tarven_render/asset/asset_set.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/asset/image/image_asset_commands.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/transform/frame_data.hpp"

namespace tarven_render::test {
namespace {

namespace af = app_framework;
using asset::image::Image;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Draws operations at random and carries them out on one client. It holds references only, so the
// client and the simulation must outlive it. The ASSERT_ checks inside its methods leave just that
// method: the calling loop goes on to the next operation.
struct RandomOperations {
  RandomOperations(InspectedClient& client, tarvensim::TarvenSim& sim) : client(client), sim(sim) {}

  InspectedClient& client;
  tarvensim::TarvenSim& sim;
  // A fixed seed makes the run repeatable with the same standard library, so an operation number
  // from a failure can be reached again. Adding or reordering a draw changes everything after it.
  std::mt19937 random{75};
  // These handles keep the images alive; erasing one releases its image. Its id moves to
  // `released`, from which the invalid operations pick ids the service should no longer know.
  std::vector<asset::Handle<Image>> held;
  std::vector<asset::Id<Image>> released;
  int refused = 0;

  // Uniform over 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size; callers
  // therefore check for empty lists first, and the camera draws rely on a launched model with
  // cameras.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }
  float any(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
  client::RenderApp& app() { return *client.app; }
  asset::AssetSet<Image>& images() { return app().states().require_mut<asset::AssetSet<Image>>(); }
  std::size_t scene_cameras() { return app().states().require<camera::CameraStateManager>().scene_cameras.size(); }

  std::vector<std::uint8_t> pixels(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    for (auto& value : out) value = std::uint8_t(below(256));
    return out;
  }

  /// A sync with valid data: the worlds as they are, their sizes now and then.
  void valid_sync() {
    // The last field is the reset mark, set in about half of these syncs; sizes are sent along
    // only with it.
    ASSERT_TRUE(app().sync_inner(transform::WorldsFrame{*sim.model, world_states(sim), below(2) == 0}));
  }

  /// A sync with a pose list too short for the scenes, or with poses not a number.
  void invalid_sync() {
    // Zero to two identity poses, or in half of the cases six poses with NaN in both position and
    // rotation. The sync is still expected to succeed: the client passes the poses on and leaves
    // it to the service to cope.
    std::vector<transform::PoseRecord> poses(below(3), {0, 0, 0, 0, 0, 0, 1});
    if (below(2)) poses.assign(6, {kNaN, 0, kNaN, kNaN, 0, 0, kNaN});
    ASSERT_TRUE(app().sync_inner(transform::RawLinkPoses{std::move(poses)}));
  }

  void valid() {
    switch (below(9)) {
      case 7: ASSERT_TRUE(app().set_camera_active(0, below(scene_cameras()), below(2) == 0)); break;
      case 8: ASSERT_TRUE(app().set_main_camera(below(scene_cameras()))); break;
      case 0: app().set_system_camera_active(below(2) == 0); break;
      case 1: app().set_system_camera_pose(Eigen::Vector3f(any(-5, 5), any(-5, 5), any(1, 5)), std::nullopt); break;
      case 2: app().set_system_camera_view(Eigen::Vector3f::Zero(), any(1, 10), any(-80, 80), any(0, 360)); break;
      case 3: ASSERT_TRUE(app().set_main_camera(std::nullopt)); break;
      case 4: {
        // The buffer length must equal width · height · channels, for example 3 · 2 · 4 = 24
        // bytes, for from_pixels to give an image.
        const std::uint32_t width = 1 + below(4), height = 1 + below(4);
        const std::uint8_t channels = below(2) ? 3 : 4;
        auto image = Image::from_pixels(pixels(width * height * channels), width, height, channels, below(2), below(2));
        ASSERT_TRUE(image);
        held.push_back(images().add(std::move(*image)));
        break;
      }
      case 5:
        if (!held.empty()) {
          Image* image = images().get_mut(held[below(held.size())]->id());
          ASSERT_NE(image, nullptr);
          // Overwrites the bytes in place, so the length still fits the image's size.
          for (auto& value : image->pixels->bytes) value = std::uint8_t(below(256));
        }
        break;
      case 6:
        if (!held.empty()) {
          const std::size_t at = below(held.size());
          // The id has to be read before the erase, which destroys the handle it comes from.
          released.push_back(held[at]->id());
          held.erase(held.begin() + at);
        }
        break;
    }
  }

  void invalid() {
    switch (below(7)) {
      case 6: invalid_sync(); break;
      // The camera index starts at the camera count, so with two cameras it is 2 to 4 and out of
      // range whichever scene is drawn.
      case 0: refused += !app().set_camera_active(below(3), scene_cameras() + below(3), below(2) == 0); break;
      // Camera 0 exists, but the client lists cameras for scene 0 only, so scenes 1 to 5 are
      // refused.
      case 1: refused += !app().set_camera_active(1 + below(5), 0, true); break;
      case 2: refused += !app().set_main_camera(scene_cameras() + below(4)); break;
      case 3:
        app().set_system_camera_pose(Eigen::Vector3f(kNaN, 0, 0), Eigen::Quaternionf(kNaN, kNaN, 0, 0));
        break;
      case 4: app().set_system_camera_view(Eigen::Vector3f(kNaN, 0, 0), below(2) ? kNaN : -1.0f, kNaN, 1e30f); break;
      case 5: {
        // An update and a removal of images the service no longer has, as a client
        // whose releases crossed its writes would send them.
        const asset::Id<Image> gone = released.empty() ? asset::Id<Image>{1000 + below(10)} : released[below(released.size())];
        std::vector<std::unique_ptr<asset::RenderAssetCommand>> commands;
        commands.push_back(std::make_unique<asset::UpdateAsset<Image>>(
            *Image::from_pixels(std::vector<std::uint8_t>{1, 2, 3}, 1, 1, 3, true, false), gone));
        commands.push_back(std::make_unique<asset::RemoveAsset<Image>>(gone));
        // Pushed straight into the queue, past the AssetSet, so the commands name an id for which
        // the client holds no image. They wait there for the next sync.
        app().states().require_mut<command::CommandQueue>().push(
            std::make_unique<asset::AssetCommands>(std::move(commands)));
        // Added without a refusal: the client accepts this push, so the total counts these
        // operations as well.
        refused += 1;
        break;
      }
    }
  }
};

TEST(RandomClientRun, HalfInvalidOperationsNeverStopTheServiceWhichStillAppliesAValidFrame) {
  InspectedClient client;
  // The local simulation and the launched model come from the same MJCF with two worlds each, so
  // the poses of a valid sync match the service's scenes in number and order.
  tarvensim::TarvenSim sim = sim_of(model_from_mjcf(kTwoCameraArm), 2);
  ASSERT_TRUE(client.app->launch({std::nullopt, model_from_mjcf(kTwoCameraArm), 2, {}}));
  RandomOperations run(client, sim);
  for (int operation = 0; operation < 500; ++operation) {
    SCOPED_TRACE(operation);
    if (run.below(2) == 0) {
      run.valid();
    } else {
      run.invalid();
    }
    // Runs after operations 9, 19 and so on, 50 times in all, and mixes valid frames in between
    // the bad ones.
    if (operation % 10 == 9) run.valid_sync();
  }
  // About 250 of the 500 operations are invalid, and four of their seven kinds add to the count,
  // which gives about 143; 100 leaves room for chance.
  EXPECT_GT(run.refused, 100);
  EXPECT_FALSE(client.app->runner().is_finished());
  EXPECT_EQ(client.ask<bool>([](af::ecs::World&) { return true; }), true) << "a valid frame is still applied";
}

}  // namespace
}  // namespace tarven_render::test
