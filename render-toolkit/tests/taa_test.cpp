/*
 * Covers temporal anti-aliasing in four steps: the jitter as a pure function of the frame count,
 * the component's reflection in a bare world, its journey from the main to the render world of an
 * app, and the pipeline descriptor built from a key. Updates matter in the third step alone, where
 * extraction copies the settings and clears the reset flag. The checks read components and
 * descriptors, not rendered pixels.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "render_toolkit/taa/taa_pipeline.hpp"
#include "render_toolkit/taa/temporal_anti_aliasing.hpp"

namespace render_toolkit_test {

using namespace app_framework;
using render_toolkit::taa::TemporalAntiAliasing;

namespace {

/// The radical inverse of k in `base`: its digits mirrored behind the point.
double radical_inverse(std::uint32_t k, std::uint32_t base) {
  // For k = 6 in base 2 the digits from the lowest are 0, 1, 1, giving 0/2 + 1/4 + 1/8 = 0.375;
  // less 0.5 that is the -0.125 of table row 6. In base 3 the digits 0, 2 give 2/9, hence -5/18.
  double inverse = 0, scale = 1.0 / base;
  for (; k > 0; k /= base, scale /= base) inverse += (k % base) * scale;
  return inverse;
}

}  // namespace

TEST(TaaJitter, EightHaltonOffsetsAroundThePixelCentreByFrameCount) {
  const float table[8][2] = {{0, 0},         {0, -1.0f / 6},       {-0.25f, 1.0f / 6}, {0.25f, -7.0f / 18},
                             {-0.375f, -1.0f / 18}, {0.125f, 5.0f / 18}, {-0.125f, -5.0f / 18}, {0.375f, 1.0f / 18}};
  // Twenty frames pass the wrap of the eight-step cycle twice, at frames 8 and 16.
  for (std::uint32_t frame = 0; frame < 20; ++frame) {
    const Eigen::Vector2f jitter = render_toolkit::taa::taa_jitter(frame);
    const std::uint32_t k = frame % 8;
    EXPECT_FLOAT_EQ(jitter.x(), table[k][0]) << "frame " << frame;
    EXPECT_FLOAT_EQ(jitter.y(), table[k][1]) << "frame " << frame;
    // Row 0 is left out: the inverse of 0 is 0, which would give -0.5 and not the zero offset of
    // the table.
    if (k > 0) {
      EXPECT_FLOAT_EQ(jitter.x(), static_cast<float>(radical_inverse(k, 2) - 0.5)) << "frame " << frame;
      EXPECT_FLOAT_EQ(jitter.y(), static_cast<float>(radical_inverse(k, 3) - 0.5)) << "frame " << frame;
    }
  }
  // The largest counter value is 7 modulo 8, so when the counter overflows to 0 the cycle carries
  // on without a jump.
  EXPECT_EQ(render_toolkit::taa::taa_jitter(0xFFFFFFFFu), render_toolkit::taa::taa_jitter(7));
}

TEST(TemporalAntiAliasing, IsReflectedWithItsDefaultAndBringsItsJitterMipBiasAndPrepasses) {
  ecs::World world;
  const reflect::AppTypeRegistry& registry = reflect::init_type_registry(world);
  // Kept in a variable for the whole test, because `registration` points into the registry reached
  // through it.
  const auto read = registry.read();
  const reflect::TypeRegistration* registration = read.registry.get_by_path("render_toolkit::taa::TemporalAntiAliasing");
  ASSERT_NE(registration, nullptr);
  EXPECT_EQ(registration->module_path, "render_toolkit::taa");
  EXPECT_TRUE(reflect::from_dynamic<TemporalAntiAliasing>(registration->default_value()).reset);
  ASSERT_TRUE(registration->insert_component);

  const ecs::Entity camera = world.spawn();
  // Inserts false, the opposite of the default, so the check below proves that the given value
  // arrived. The same insertion has to bring the four companion components.
  registration->insert_component(world, camera, reflect::DynamicValue{reflect::DynamicStruct{{{"reset", {false}}}}});
  ASSERT_NE(world.get<TemporalAntiAliasing>(camera), nullptr);
  EXPECT_FALSE(world.get<TemporalAntiAliasing>(camera)->reset);
  EXPECT_TRUE(world.has<render::TemporalJitter>(camera));
  EXPECT_TRUE(world.has<render::MipBias>(camera));
  EXPECT_TRUE(world.has<render::DepthPrepass>(camera));
  EXPECT_TRUE(world.has<render::MotionVectorPrepass>(camera));
}

TEST(TemporalAntiAliasing, AResetActsForTheOneFrameExtractedAndOnlyActiveCamerasKeepTheSettings) {
  app::App app;
  app.add_plugins(render::RenderPlugin{});
  app.add_plugins(render_toolkit::taa::TemporalAntiAliasPlugin{});
  ecs::World& main = app.world();
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity camera = main.spawn(render::Camera{}, TemporalAntiAliasing{});
  // Finds the render world's counterpart through the camera's RenderEntity and looks it up afresh
  // at each call, because the component comes and goes there. Null means that the settings are
  // absent. Call it after an update, once the camera has its RenderEntity.
  const auto twin_settings = [&]() -> const TemporalAntiAliasing* {
    return render.get<TemporalAntiAliasing>(main.get<render::RenderEntity>(camera)->id);
  };

  app.update();
  ASSERT_NE(twin_settings(), nullptr);
  EXPECT_TRUE(twin_settings()->reset) << "a new component starts from a fresh history";
  EXPECT_FALSE(main.get<TemporalAntiAliasing>(camera)->reset) << "cleared at extraction";
  // Nothing is changed before this update, so the cleared flag is what gets extracted: the reset
  // lasted one frame.
  app.update();
  EXPECT_FALSE(twin_settings()->reset);

  // A reset requested on a running camera has to take the same course as the one a new component
  // starts with.
  main.get_mut<TemporalAntiAliasing>(camera).value()->reset = true;
  app.update();
  EXPECT_TRUE(twin_settings()->reset);
  EXPECT_FALSE(main.get<TemporalAntiAliasing>(camera)->reset);
  app.update();
  EXPECT_FALSE(twin_settings()->reset);

  // The main world keeps the component; the render world's copy alone goes, and returns with the
  // camera's activity.
  main.get_mut<render::Camera>(camera).value()->is_active = false;
  app.update();
  EXPECT_EQ(twin_settings(), nullptr) << "an inactive camera loses it";
  main.get_mut<render::Camera>(camera).value()->is_active = true;
  app.update();
  EXPECT_NE(twin_settings(), nullptr);
  // The camera is active again here, so the loss below comes from the removal and not from
  // inactivity.
  main.remove<TemporalAntiAliasing>(camera);
  app.update();
  EXPECT_EQ(twin_settings(), nullptr) << "removal follows";
}

TEST(TaaPipeline, AKeySpecialisesTheShaderDefsAndBothTargets) {
  const render_toolkit::taa::TaaPipeline pipeline;
  using render::TextureFormat;
  struct Case {
    render_toolkit::taa::TaaPipelineKey key;
    std::vector<std::string> defs;
  };
  // The four combinations of the two flags. The vectors are compared in order, so TONEMAP has to
  // precede RESET when both are set.
  const Case cases[] = {{{TextureFormat::Rgba8Unorm, false, false}, {}},
                        {{TextureFormat::Rgba16Float, true, false}, {"TONEMAP"}},
                        {{TextureFormat::Rgba8UnormSrgb, false, true}, {"RESET"}},
                        {{TextureFormat::Rgba16Float, true, true}, {"TONEMAP", "RESET"}}};
  for (const Case& c : cases) {
    const render::RenderPipelineDescriptor d = pipeline.specialize(c.key);
    EXPECT_EQ(d.label, "taa_pipeline");
    ASSERT_TRUE(d.fragment);
    EXPECT_EQ(d.fragment->module, "render_toolkit/taa/taa");
    EXPECT_EQ(d.fragment->entry, "taa");
    EXPECT_EQ(d.fragment->defs, c.defs);
    ASSERT_EQ(d.targets.size(), 2u);
    for (const render::ColorTargetState& target : d.targets) {
      // The key has a single format, which both targets must take.
      EXPECT_EQ(target.format, c.key.format);
      EXPECT_EQ(target.blend, render::BlendMode::Replace);
    }
    EXPECT_FALSE(d.depth_stencil);
  }
}

}  // namespace render_toolkit_test
