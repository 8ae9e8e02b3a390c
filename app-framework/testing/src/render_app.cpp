/*
 * Records full-screen draws into an app's render schedules and runs the app until a condition or a
 * screenshot is there. Both kinds of pass share a helper that asks the pipeline cache for a
 * pipeline matching the view's texture format. Until that pipeline is ready a pass records nothing
 * and leaves its counter alone, so a test can wait on the counter with update_until before it
 * takes a picture.
 */
#include "app_framework_testing/render_app.hpp"

#include <chrono>
#include <memory>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/render/view.hpp"

namespace app_framework_testing {

using namespace app_framework::render;
using app_framework::asset::Assets;
using app_framework::asset::Handle;
using app_framework::image::Image;

namespace {

/// A pipeline queued on first use, per target format.
struct FullscreenDraw {
  ShaderSource fragment;
  std::shared_ptr<BindGroupLayout> layout;  // null: no bindings
  std::shared_ptr<Sampler> sampler;
  SpecializedPipelines<TextureFormat> pipelines;

  // Returns null while the cache has no finished pipeline for `id`, and callers skip the frame.
  // The format is a sufficient key because the fragment shader and layout stay the same for the
  // life of one FullscreenDraw.
  std::shared_ptr<Pipeline> pipeline(app_framework::ecs::World& render, TextureFormat format) {
    const CachedPipelineId id = pipelines.specialize(pipeline_cache(render), format, [&](TextureFormat f) {
      RenderPipelineDescriptor d;
      d.label = fragment.module;
      if (layout) d.layout.bind_group_layouts = {layout};
      d.vertex = fullscreen_vertex_shader();
      d.fragment = fragment;
      d.targets = {ColorTargetState{f, BlendMode::Replace}};
      return d;
    });
    return pipeline_cache(render).get_pipeline(id);
  }
};

}  // namespace

void add_fullscreen_pass(app_framework::app::App& app, const std::string& schedule, ShaderSource fragment, int& drawn) {
  // The system shares ownership of `draw`, so the pipelines specialized in one frame are found
  // again in the next. `drawn` is captured by reference and must outlive the app's updates.
  auto draw = std::make_shared<FullscreenDraw>(FullscreenDraw{std::move(fragment), nullptr, nullptr, {}});
  render_app(app).schedule(schedule).add_systems(
      app_framework::app::system(schedule + " fullscreen pass", [draw, &drawn](app_framework::ecs::World& render) {
        const auto view = render.resource<CurrentView>().entity;
        const ViewTarget& target = *render.get<ViewTarget>(view);
        auto pipeline = draw->pipeline(render, target.main_texture_format());
        if (!pipeline) return;
        RenderPass pass = command_encoder(render).begin_render_pass(
            {"fullscreen", {{target.main_texture_view(), std::nullopt, true}}, std::nullopt});
        pass.set_pipeline(pipeline);
        // Three vertices make the one triangle that covers the screen; no vertex buffer is bound.
        pass.draw(3);
        pass.end();
        ++drawn;
      }));
}

void add_post_process_pass(app_framework::app::App& app, const std::string& schedule, ShaderSource fragment,
                           int& drawn) {
  // The layout and sampler are made right away on the render app's device, so the app must already
  // have its RenderPlugin.
  RenderDevice& device = render_device(render_app(app).world());
  auto layout = BindGroupLayout::create(device, "post process",
                                        {{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                         {1, ShaderStages::Fragment, SamplerBinding{}}});
  auto draw = std::make_shared<FullscreenDraw>(
      FullscreenDraw{std::move(fragment), layout, Sampler::create(device, {}), {}});
  // The ordering at the end refers to the name add_fullscreen_pass builds for the same schedule,
  // so the effect reads a picture that pass has already drawn. The two strings have to stay the
  // same.
  render_app(app).schedule(schedule).add_systems(
      app_framework::app::system(schedule + " post process", [draw, &drawn](app_framework::ecs::World& render) {
        const auto view = render.resource<CurrentView>().entity;
        ViewTarget& target = *render.get_mut<ViewTarget>(view).value();
        auto pipeline = draw->pipeline(render, target.main_texture_format());
        if (!pipeline) return;
        // Requested only once the pipeline is ready, so a frame that cannot draw does not touch
        // the view target's source and destination. The bind group is built anew each frame
        // because it names the source handed out here.
        const ViewTarget::PostProcessWrite write = target.post_process_write();
        auto group = BindGroup::create(render_device(render), "post process", draw->layout,
                                       {{0, write.source}, {1, draw->sampler}});
        RenderPass pass = command_encoder(render).begin_render_pass(
            {"post process", {{write.destination, ClearRgba{}, true}}, std::nullopt});
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.draw(3);
        pass.end();
        ++drawn;
      }).after(schedule + " fullscreen pass"));
}

Handle<Image> add_target_image(app_framework::app::App& app, std::uint32_t width, std::uint32_t height) {
  return app.world().resource<Assets<Image>>().add(Image::render_target(width, height, TextureFormat::Rgba8Unorm));
}

app_framework::transform::Transform looking_at(const Eigen::Vector3f& eye, const Eigen::Vector3f& target) {
  // The camera looks along −Z, so +Z points from the target back to the eye. From (0, 0, 5) toward
  // the origin, back is +Z, right is Y × Z = +X and up is Z × X = +Y, which is no rotation at all.
  // The eye must differ from the target and not be straight above or below it, or a cross product
  // or direction has no length.
  const Eigen::Vector3f back = (eye - target).normalized();
  const Eigen::Vector3f right = Eigen::Vector3f::UnitY().cross(back).normalized();
  Eigen::Matrix3f rotation;
  rotation << right, back.cross(right), back;
  app_framework::transform::Transform transform;
  transform.translation = eye;
  transform.rotation = Eigen::Quaternionf(rotation);
  return transform;
}

bool update_until(app_framework::app::App& app, const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    // Testing before updating means a condition that already holds costs no frame. The clock is
    // read only between updates, so a long one can overrun the deadline; the test after the loop
    // still counts what it achieved.
    if (ready()) return true;
    app.update();
  }
  return ready();
}

std::optional<Image> screenshot(app_framework::app::App& app, const Handle<Image>& target) {
  // Shared with the observer, which stays registered if the wait times out and could fire after
  // this function has returned.
  auto captured = std::make_shared<std::optional<Image>>();
  auto& world = app.world();
  const auto shot = world.spawn(Screenshot{ImageTarget{target, 1.0f}});
  app_framework::ecs::observe<ScreenshotCaptured>(
      world, shot, [captured](const app_framework::ecs::Trigger<ScreenshotCaptured>& t, app_framework::ecs::Commands&) {
        *captured = t.event.image;
      });
  // The result can be ignored, since after a timeout the optional is still empty and says the
  // same.
  update_until(app, [&] { return captured->has_value(); });
  return *captured;
}

}  // namespace app_framework_testing
