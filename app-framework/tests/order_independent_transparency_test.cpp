/*
 * Covers order-independent transparency from its plain functions up to a running app. The first
 * tests check the ranges of the settings, the size of the fragment buffer, and which alpha modes
 * use the fragment lists. The last one drives an app with a render world: settings on a camera are
 * copied to its view at each update if they are valid, and otherwise withheld with one logged
 * error.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/pbr/order_independent_transparency.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace app_framework;
using pbr::OrderIndependentTransparencySettings;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Counts matches by searching again one character after each hit, so overlapping matches count
// too: "aa" is found twice in "aaa". An empty part would match at every position, the end
// included.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(OrderIndependentTransparency, SettingsOutsideTheirRangesAreRejectedNamingTheField) {
  EXPECT_TRUE(pbr::validate(OrderIndependentTransparencySettings{}));
  struct Case {
    OrderIndependentTransparencySettings settings;
    const char* error;  ///< empty: valid
  };
  // The initialisers give the fragment count, the average per pixel and the alpha threshold, in
  // that order. The first two rows sit on the inclusive limits 1, 32 and 1.0. NaN needs its own
  // rows because it compares false with everything, so a plain "below or above" check would let it
  // through.
  for (const Case& c : std::vector<Case>{
           {{1, 4.0f, 0.0f}, ""},
           {{32, 0.01f, 1.0f}, ""},
           {{0, 4.0f, 0.0f}, "sorted_fragment_max_count must be 1 to 32, not 0"},
           {{33, 4.0f, 0.0f}, "sorted_fragment_max_count must be 1 to 32, not 33"},
           {{8, 0.0f, 0.0f}, "fragments_per_pixel_average must be finite and above 0, not 0"},
           {{8, -1.0f, 0.0f}, "fragments_per_pixel_average must be finite and above 0, not -1"},
           {{8, inf, 0.0f}, "fragments_per_pixel_average must be finite and above 0, not inf"},
           {{8, nan, 0.0f}, "fragments_per_pixel_average must be finite and above 0, not nan"},
           {{8, 4.0f, -0.1f}, "alpha_threshold must be 0 to 1, not -0.1"},
           {{8, 4.0f, 1.5f}, "alpha_threshold must be 0 to 1, not 1.5"},
           {{8, 4.0f, nan}, "alpha_threshold must be 0 to 1, not nan"},
       }) {
    const auto valid = pbr::validate(c.settings);
    // A valid result is turned into an empty string, so one comparison checks both the verdict and
    // the full message.
    EXPECT_EQ(valid ? std::string() : valid.error(), c.error);
  }
}

TEST(OrderIndependentTransparency, TheFragmentBufferHoldsTheAveragePerPixelRoundedUpWithinItsBounds) {
  struct Case {
    float average;
    std::uint32_t width, height;
    std::uint64_t max_nodes, nodes;
  };
  // Lifts the cap in the rows that test the rounding and the lower bound rather than the binding
  // limit.
  const std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();
  for (const Case& c : std::vector<Case>{
           {4.0f, 128, 128, unbounded, 65536},
           {2.5f, 3, 3, unbounded, 23},            // 22.5 rounded up
           {1e-9f, 128, 128, unbounded, 1},        // never empty
           {4.0f, 0, 0, unbounded, 1},
           {4.0f, 3840, 2160, 1000, 1000},         // what one binding can hold
           {16.0f, 65535, 65535, unbounded, 68717379600},  // no 32-bit overflow
       }) {
    const OrderIndependentTransparencySettings settings{8, c.average, 0.0f};
    // 4 · 128 · 128 = 65536. In the last row 65535² still fits in 32 bits, but 16 times that does
    // not, and a float product would lose its low digits as well.
    EXPECT_EQ(pbr::oit_fragment_capacity(settings, c.width, c.height, c.max_nodes), c.nodes)
        << c.average << " × " << c.width << " × " << c.height;
  }
}

TEST(OrderIndependentTransparency, OnlyOverCompositedBlendModesUseTheFragmentListsAndTheKeyFlagIsItsOwnBit) {
  using pbr::AlphaMode;
  EXPECT_FALSE(pbr::uses_fragment_lists(AlphaMode::opaque()));
  EXPECT_FALSE(pbr::uses_fragment_lists(AlphaMode::mask(0.5f)));
  EXPECT_TRUE(pbr::uses_fragment_lists(AlphaMode::blend()));
  EXPECT_TRUE(pbr::uses_fragment_lists(AlphaMode::premultiplied()));
  EXPECT_TRUE(pbr::uses_fragment_lists(AlphaMode::add()));
  // Multiply is a blended mode too, yet it stays out of the lists.
  EXPECT_FALSE(pbr::uses_fragment_lists(AlphaMode::multiply()));
  using pbr::MeshPipelineKey;
  const auto formats = pbr::mesh_pipeline_view_formats();
  // Reading the format and sample count back with the flag set shows that the flag overlaps
  // neither field. The key made from the format alone shows the reverse: the format does not spill
  // into the flag.
  const MeshPipelineKey key = MeshPipelineKey::from_view_format(formats.back()) |
                              MeshPipelineKey::from_msaa_samples(8) | MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY;
  EXPECT_EQ(key.view_format(), formats.back());
  EXPECT_EQ(key.msaa_samples(), 8u);
  EXPECT_TRUE(key.has(MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY));
  EXPECT_FALSE(MeshPipelineKey::from_view_format(formats.back()).has(MeshPipelineKey::ORDER_INDEPENDENT_TRANSPARENCY));
}

TEST(OrderIndependentTransparency, ValidSettingsReachTheViewInvalidOnesLogOneErrorAndStayBehind) {
  app::App app;
  app.add_plugins(render::RenderPlugin{});
  app.add_plugins(pbr::OrderIndependentTransparencyPlugin{});
  ecs::World& main = app.world();
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity camera = main.spawn(render::Camera3d{}, OrderIndependentTransparencySettings{});
  tarven_log_testing::LogCapture log;
  app.update();
  // The camera's counterpart in the render world is known only after an update, so it is read here
  // and reused for the rest of the test.
  const ecs::Entity view = main.get<render::RenderEntity>(camera)->id;
  ASSERT_TRUE(render.has<OrderIndependentTransparencySettings>(view));
  EXPECT_EQ(*render.get<OrderIndependentTransparencySettings>(view), OrderIndependentTransparencySettings{});

  main.insert(camera, OrderIndependentTransparencySettings{0, 4.0f, 0.0f});
  // Three frames with the same bad value must give one message, not three, and the copy made
  // earlier must leave the view.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_FALSE(render.has<OrderIndependentTransparencySettings>(view));
  const std::string error = "app_framework::pbr|error|Camera " + std::to_string(camera.index) +
                            " has invalid order-independent transparency settings (sorted_fragment_max_count must be 1 "
                            "to 32, not 0): it blends its transparent meshes sorted";
  EXPECT_EQ(count(log.text(), error), 1u) << log.text();
  // Another invalid value is told again; valid settings come back to the view.
  main.insert(camera, OrderIndependentTransparencySettings{8, 4.0f, 2.0f});
  app.update();
  EXPECT_EQ(count(log.text(), "alpha_threshold must be 0 to 1, not 2"), 1u) << log.text();
  main.insert(camera, OrderIndependentTransparencySettings{4, 2.0f, 0.25f});
  app.update();
  ASSERT_TRUE(render.has<OrderIndependentTransparencySettings>(view));
  EXPECT_EQ(render.get<OrderIndependentTransparencySettings>(view)->sorted_fragment_max_count, 4u);
  // Two errors in total: one for each distinct invalid value, and none for the valid settings that
  // followed.
  EXPECT_EQ(count(log.text(), "|error|"), 2u) << log.text();
  // Removing the component is not an error, but it must clear the view just as invalid settings
  // do.
  main.remove<OrderIndependentTransparencySettings>(camera);
  app.update();
  EXPECT_FALSE(render.has<OrderIndependentTransparencySettings>(view));
}

}  // namespace
