/*
 * Checks that the deferred lighting plugin gives cameras with a deferred prepass a depth id of 1
 * during an app update, unless they already carry one.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"

namespace render_toolkit_test {

using namespace app_framework;
using render_toolkit::deferred::PbrDeferredLightingDepthId;

TEST(DeferredLightingPlugin, ADeferredPrepassCameraGetsDepthIdOneAtTheNextPostUpdate) {
  app::App app;
  app.add_plugins(render_toolkit::deferred::DeferredPbrLightingPlugin{});
  const auto deferred = app.world().spawn(render::DeferredPrepass{});
  // The id 3 differs from the default of 1, so an overwrite would show.
  const auto own = app.world().spawn(render::DeferredPrepass{}, PbrDeferredLightingDepthId{3});
  const auto forward = app.world().spawn(render::DepthPrepass{});
  app.update();
  ASSERT_TRUE(app.world().has<PbrDeferredLightingDepthId>(deferred));
  EXPECT_EQ(app.world().get<PbrDeferredLightingDepthId>(deferred)->depth_id, 1u);
  EXPECT_EQ(app.world().get<PbrDeferredLightingDepthId>(own)->depth_id, 3u) << "an id of its own is kept";
  EXPECT_FALSE(app.world().has<PbrDeferredLightingDepthId>(forward));
  // Spawned after the first update, this camera shows that ids are handed out on later updates
  // too, not just once at startup.
  const auto later = app.world().spawn(render::DeferredPrepass{});
  app.update();
  EXPECT_EQ(app.world().get<PbrDeferredLightingDepthId>(later)->depth_id, 1u);
}

}  // namespace render_toolkit_test
