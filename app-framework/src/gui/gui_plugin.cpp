#include "app_framework/gui/gui_plugin.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "gui_input.hpp"
#include "gui_render.hpp"
#include "ui_draw.hpp"

namespace app_framework::gui {

namespace {

/// The font atlas becomes an image asset with a user-texture id, which ImGui then draws
/// with. Fonts added through ImGui's own API leave the atlas unbuilt, and every build
/// clears the atlas's texture id: so the atlas is built when it is not, and its image
/// made again when the id is no longer the one given to the image.
void refresh_font_atlas(ecs::World& world, GuiContext& context, ImGuiIO& io) {
  if (!io.Fonts->IsBuilt()) io.Fonts->Build();
  if (!world.contains_resource<asset::Assets<image::Image>>()) return;
  GuiUserTextures& textures = world.resource<GuiUserTextures>();
  if (context.font_image) {
    const std::optional<std::uint64_t> id = textures.image_id(context.font_image->id());
    if (id && io.Fonts->TexID == GuiUserTextures::texture_id(*id)) return;
    textures.remove_image(context.font_image->id());
    context.font_image.reset();
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  image::Image atlas;
  atlas.width = static_cast<std::uint32_t>(width);
  atlas.height = static_cast<std::uint32_t>(height);
  atlas.format = render::TextureFormat::Rgba8Unorm;
  const auto* bytes = reinterpret_cast<const std::byte*>(pixels);
  atlas.data.assign(bytes, bytes + std::size_t(width) * std::size_t(height) * 4);
  context.font_image = world.resource<asset::Assets<image::Image>>().add(std::move(atlas));
  io.Fonts->SetTexID(GuiUserTextures::texture_id(textures.add_image(context.font_image->id())));
}

/// The display is the camera's target in logical pixels: its window (the part its
/// viewport covers), its image, or (for any other target) the primary window.
void set_display(ecs::World& world, ecs::Entity camera, ImGuiIO& io) {
  const render::Camera* c = world.get<render::Camera>(camera);
  const auto* image_target = c ? std::get_if<render::ImageTarget>(&c->target) : nullptr;
  const auto* images = world.get_resource<asset::Assets<image::Image>>();
  if (const image::Image* image = image_target && images ? images->get(image_target->handle.id()) : nullptr;
      image && image_target->scale_factor > 0) {
    io.DisplaySize = ImVec2(static_cast<float>(image->width) / image_target->scale_factor,
                            static_cast<float>(image->height) / image_target->scale_factor);
    io.DisplayFramebufferScale = ImVec2(image_target->scale_factor, image_target->scale_factor);
    return;
  }
  const auto* window_target = c ? std::get_if<render::WindowTarget>(&c->target) : nullptr;
  const window::Window* window = window_target ? world.get<window::Window>(window_target->window) : nullptr;
  if (!window)
    for (const auto& [primary] : ecs::query<window::Window, ecs::With<window::PrimaryWindow>>(world).items())
      window = &primary;
  if (!window) {
    // No target to draw into (a headless app): an empty display, so that the pass and
    // its systems still run where ImGui would abort on a display it was never given.
    io.DisplaySize = ImVec2(0, 0);
    return;
  }
  const float scale = window->resolution.scale_factor();
  io.DisplayFramebufferScale = ImVec2(scale, scale);
  // A camera drawing into part of its window lays its GUI out in that part.
  if (c && window_target && c->viewport && scale > 0) {
    io.DisplaySize = ImVec2(static_cast<float>(c->viewport->width) / scale, static_cast<float>(c->viewport->height) / scale);
    return;
  }
  io.DisplaySize = ImVec2(window->width(), window->height());
}

/// A camera that UI nodes name gets a context of its own, which draws them.
void create_ui_contexts(ecs::World& world) {
  for (const auto& [target] : ecs::query<ui::UiTargetCamera>(world).items())
    if (world.has<render::Camera>(target.camera) && !world.has<GuiContext>(target.camera))
      world.insert(target.camera, GuiContext{});
}

/// The first camera (lowest entity index) gets the primary context when none has it.
void create_primary_context(ecs::World& world) {
  if (ecs::query<ecs::Entity, ecs::With<PrimaryGuiContext>>(world).count() > 0) return;
  std::vector<ecs::Entity> cameras = ecs::query<ecs::Entity, ecs::With<render::Camera>>(world).entities();
  if (cameras.empty()) return;
  const ecs::Entity first = *std::ranges::min_element(cameras, {}, &ecs::Entity::index);
  world.insert(first, GuiContext{});
  world.insert(first, PrimaryGuiContext{});
}

/// One pass of `context`: io from the messages, a frame, the pass schedule (for the
/// primary context), then the draw lists.
void run_pass(app::App& app, ecs::World& world, ecs::Entity camera, GuiContext& context, bool primary) {
  const CurrentGuiContext current(context.get());
  ImGuiIO& io = ImGui::GetIO();
  set_display(world, camera, io);
  const app::Time* time = world.get_resource<app::Time>();
  const float delta = time ? static_cast<float>(time->delta_secs()) : 0.0f;
  io.DeltaTime = delta > 0 ? delta : 1.0f / 60.0f;  // ImGui needs a positive step
  const bool had_input = feed_input(world, context, io);
  refresh_font_atlas(world, context, io);
  ImGui::NewFrame();
  if (primary) app.schedule(GuiPrimaryContextPass).run(world);
  draw_ui_nodes(world, *ImGui::GetBackgroundDrawList(), camera, primary);
  if (primary) {
    GuiWantsInput& wants = world.resource<GuiWantsInput>();
    wants.pointer_over_area = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
    wants.uses_pointer = ImGui::IsAnyItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  }
  ImGui::Render();
  if (primary) {
    GuiWantsInput& wants = world.resource<GuiWantsInput>();
    // A pass gives the pointer to the app over a part of its windows (a scene view) with
    // CaptureMouseFromApp(false). ImGui would apply that to the next frame: it is taken
    // for this one instead, so the app's input follows the pointer without a frame's lag
    // and ImGui's own judgement returns as soon as the pass stops asking.
    int& asked = ImGui::GetCurrentContext()->WantCaptureMouseNextFrame;
    wants.wants_pointer = asked == -1 ? io.WantCaptureMouse : asked != 0;
    asked = -1;
    wants.wants_keyboard = io.WantCaptureKeyboard;
  }
  // Hover and focus settle a frame after the input that changed them, and input still
  // queued goes to ImGui in the next frames.
  if (had_input) window::request_redraw(world);
}

}  // namespace

void GuiPlugin::build(app::App& app) {
  app.init_resource<GuiWantsInput>().init_resource<GuiUserTextures>();
  app.add_message<window::RequestRedraw>();
  app.schedule(GuiPrimaryContextPass);
  if (auto_create_primary_context)
    app.add_systems(app::PostUpdate,
                    app::system("create_primary_gui_context", create_primary_context).before(GuiPassSet));
  app.add_systems(app::PostUpdate, app::system("create_ui_contexts", create_ui_contexts).before(GuiPassSet));
  app.add_systems(app::PostUpdate, app::system("run_gui_passes", [&app](ecs::World& world) {
                                     // By entity, as the pass's systems may change the world.
                                     for (ecs::Entity entity :
                                          ecs::query<ecs::Entity, ecs::With<GuiContext>>(world).entities())
                                       if (auto context = world.get_mut<GuiContext>(entity))
                                         run_pass(app, world, entity, **context, world.has<PrimaryGuiContext>(entity));
                                   }).in_set(GuiPassSet));
  // UI nodes are drawn in the passes, after their layout.
  app.configure_set(app::PostUpdate, app::set(GuiPassSet).after(ui::UiLayout));
}

void GuiPlugin::finish(app::App& app) { add_gui_rendering(app); }

}  // namespace app_framework::gui
