// The splat plug-in's camera orders: dense, in entity order, reassigned in the pre-update
// after a splat camera comes or goes, and only then.

#include "tarvenapp/gsrender/gaussian_splat_render_plugin.hpp"

#include <map>

#include <gtest/gtest.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gsplat/gaussian_cloud.hpp"

namespace tarvenapp::gsrender {
namespace camera_orders_test {

namespace af = app_framework;
using af::ecs::Entity;

struct OrdersApp {
  OrdersApp() {
    app.add_plugins(af::asset::AssetPlugin{});
    app.add_plugins(GaussianSplatRenderPlugin{});
    // Entities of indices 0 … 7, so that the cameras can be given the indices asked for.
    while (by_index.size() < 8) {
      const Entity e = app.world().spawn();
      by_index[e.index] = e;
    }
  }
  Entity camera(std::uint32_t index) {
    const Entity e = by_index.at(index);
    af::render::Camera camera;
    camera.order = 40;
    app.world().insert(e, std::move(camera));
    app.world().insert(e, af::gsplat::GaussianCamera{});
    return e;
  }
  int order(Entity e) { return app.world().get<af::render::Camera>(e)->order; }

  af::app::App app;
  std::map<std::uint32_t, Entity> by_index;
};

TEST(GaussianCameraOrders, FollowTheEntityOrderAndCloseTheGapOfARemovedCamera) {
  OrdersApp app;
  // Added out of entity order.
  const Entity seven = app.camera(7), three = app.camera(3), five = app.camera(5);
  ASSERT_EQ(app.by_index.at(7), seven);
  app.app.world().insert(seven, af::gsplat::SortTrigger{.camera_index = 2, .needs_sort = false});
  app.app.update();
  EXPECT_EQ(app.order(three), 0);
  EXPECT_EQ(app.order(five), 1);
  EXPECT_EQ(app.order(seven), 2);
  EXPECT_FALSE(app.app.world().get<af::gsplat::SortTrigger>(seven)->needs_sort) << "its index was already right";

  app.app.world().despawn(five);
  app.app.update();
  EXPECT_EQ(app.order(three), 0);
  EXPECT_EQ(app.order(seven), 1);
  const auto* trigger = app.app.world().get<af::gsplat::SortTrigger>(seven);
  EXPECT_EQ(trigger->camera_index, 1u);
  EXPECT_TRUE(trigger->needs_sort);
}

TEST(GaussianCameraOrders, AreLeftAloneWhileNoSplatCameraComesOrGoes) {
  OrdersApp app;
  const Entity three = app.camera(3);
  const Entity plain = app.by_index.at(4);
  af::render::Camera other;
  other.order = 9;
  app.app.world().insert(plain, std::move(other));
  app.app.update();
  EXPECT_EQ(app.order(three), 0);
  EXPECT_EQ(app.order(plain), 9) << "a camera without the marker keeps its order";

  app.app.world().get_mut<af::render::Camera>(three).value()->order = 6;
  app.app.update();
  EXPECT_EQ(app.order(three), 6);

  app.app.world().remove<af::gsplat::GaussianCamera>(plain);  // never a splat camera: nothing removed
  app.camera(1);
  app.app.update();
  EXPECT_EQ(app.order(three), 1);
}

}  // namespace camera_orders_test
}  // namespace tarvenapp::gsrender
