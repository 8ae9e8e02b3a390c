#include <gtest/gtest.h>

#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_diagnostics.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;

using namespace app_framework::render;

class RenderDiagnosticsTest : public GpuTest {
protected:
  /// A camera whose schedule clears its main texture inside the span "clear".
  void add_timed_camera(app_framework::app::App& app) {
    render_app(app).schedule("Timed").add_systems(
        app_framework::app::system("timed clear", [](app_framework::ecs::World& render) {
          const ViewTarget& target = *render.get<ViewTarget>(render.resource<CurrentView>().entity);
          TimeSpan span = time_span(render, "clear");
          command_encoder(render).begin_render_pass({"clear", {{target.main_texture_view(), ClearRgba{1, 0, 0, 1}, true}}, std::nullopt}).end();
        }));
    Camera camera;
    camera.target = ImageTarget{add_target_image(app, 32, 32), 1.0f};
    camera.schedule = "Timed";
    app.world().spawn(camera);
  }
};

TEST_F(RenderDiagnosticsTest, ASpanIsMeasuredOnTheGpuAndRecordedOncePerFrame) {
  auto& app = make_app();
  app.add_plugins(RenderDiagnosticsPlugin{});
  add_timed_camera(app);
  const auto recorded = [&]() -> const app_framework::app::Diagnostic* {
    const auto* store = app.world().get_resource<app_framework::app::DiagnosticsStore>();
    return store ? store->get("render/clear/elapsed_gpu") : nullptr;
  };
  ASSERT_TRUE(update_until(app, [&] { return recorded() != nullptr; }));
  // One measurement a frame, arriving once the frame's work has finished: a frame or two later.
  const std::size_t first = recorded()->history_len();
  for (int frame = 0; frame < 6; ++frame) app.update();
  EXPECT_GE(recorded()->history_len(), first + 5);
  EXPECT_LE(recorded()->history_len(), first + 7);
  EXPECT_GE(*recorded()->value(), 0.0);
  EXPECT_LT(*recorded()->value(), 10000.0);
}

TEST_F(RenderDiagnosticsTest, WithoutTheRecorderSpansRecordNothing) {
  auto& app = make_app();
  add_timed_camera(app);
  for (int frame = 0; frame < 4; ++frame) app.update();
  const auto* store = app.world().get_resource<app_framework::app::DiagnosticsStore>();
  EXPECT_TRUE(!store || !store->get("render/clear/elapsed_gpu"));
}

}  // namespace app_framework_test
