#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/render/render_asset.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework_test {
struct Recipe {
  int value = 0;
  std::uint32_t usage = app_framework::image::RenderAssetUsages::Both;
  int tries_before_ready = 0;  ///< how many frames its preparation asks to wait
};
/// A render asset that is ready only after its recipe's number of retries.
struct Dish {
  using SourceAsset = Recipe;
  int value = 0;
  static int& attempts() {
    static int count = 0;
    return count;
  }
  static std::expected<Dish, app_framework::render::PrepareAssetError> prepare_asset(const Recipe& recipe,
                                                                                     app_framework::ecs::World&) {
    if (recipe.value < 0) return std::unexpected(app_framework::render::PrepareAssetFailed{"negative"});
    if (attempts()++ < recipe.tries_before_ready) return std::unexpected(app_framework::render::RetryNextUpdate{});
    return Dish{recipe.value * 10};
  }
  static std::uint32_t asset_usage(const Recipe& recipe) { return recipe.usage; }
  static void drop_main_world_data(Recipe& recipe) { recipe.value = 0; }
};
}  // namespace app_framework_test
TARVEN_TYPE_NAME(app_framework_test::Recipe, "app_framework_test::Recipe");
TARVEN_TYPE_NAME(app_framework_test::Dish, "app_framework_test::Dish");

namespace app_framework_test {

using namespace app_framework::render;
using app_framework::asset::Assets;
using app_framework::asset::Handle;

class RenderAssetPreparation : public ::testing::Test {
protected:
  RenderAssetPreparation() {
    Dish::attempts() = 0;
    app.add_plugins(RenderPlugin{});
    app_framework::asset::init_asset<Recipe>(app);
    app.add_plugins(RenderAssetPlugin<Dish>{});
  }
  const Dish* prepared(const Handle<Recipe>& handle) {
    return render_app(app).world().resource<RenderAssets<Dish>>().get(handle.id());
  }
  app_framework::app::App app;
};

TEST_F(RenderAssetPreparation, AnAssetNotReadyIsRetriedNextFrame) {
  const Handle<Recipe> handle = app.world().resource<Assets<Recipe>>().add({4, app_framework::image::RenderAssetUsages::Both, 1});
  app.update();
  EXPECT_EQ(prepared(handle), nullptr);
  app.update();
  ASSERT_NE(prepared(handle), nullptr);
  EXPECT_EQ(prepared(handle)->value, 40);
  EXPECT_EQ(Dish::attempts(), 2);
}

TEST_F(RenderAssetPreparation, AModifiedAssetIsPreparedAgainAndARemovedOneIsForgotten) {
  Handle<Recipe> handle = app.world().resource<Assets<Recipe>>().add({1});
  app.update();
  app.world().resource<Assets<Recipe>>().get_mut(handle.id())->value = 2;
  app.update();
  EXPECT_EQ(prepared(handle)->value, 20);
  const auto id = handle.id();
  handle = {};
  app.update();
  EXPECT_EQ(render_app(app).world().resource<RenderAssets<Dish>>().get(id), nullptr);
}

TEST_F(RenderAssetPreparation, ARenderWorldOnlyAssetLosesItsMainWorldDataAndAFailureIsNotRetried) {
  const Handle<Recipe> render_only =
      app.world().resource<Assets<Recipe>>().add({3, app_framework::image::RenderAssetUsages::RenderWorld, 0});
  const Handle<Recipe> failing = app.world().resource<Assets<Recipe>>().add({-1});
  app.update();
  EXPECT_EQ(prepared(render_only)->value, 30);
  EXPECT_EQ(app.world().resource<Assets<Recipe>>().get(render_only.id())->value, 0);
  EXPECT_EQ(prepared(failing), nullptr);
  const int attempts = Dish::attempts();
  app.update();
  EXPECT_EQ(Dish::attempts(), attempts);
}

}  // namespace app_framework_test
