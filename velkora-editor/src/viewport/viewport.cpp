/*
 * Implements the viewport view: a pane showing a camera's image with a floating toolbar on top.
 * Registration sets up the add panel entry, the component types and the toolbar registry; the
 * builder supplies the components a new viewport starts with. Each draw then records the pane's
 * rectangle on the entity, presents the image and draws the toolbar, in that order, so the toolbar
 * lies over the image.
 */
#include "velkora_editor/viewport/viewport.hpp"

#include <imgui.h>

#include <cstdint>

#include "app_framework/reflect/app_type_registry.hpp"
#include "app_framework/tiles/tab_button.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/viewport/image_presentation.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace velkora_editor::viewport {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

namespace {

// The same four types appear in the builder and in the load-time list at the end, so a new
// viewport component belongs in all three.
void register_viewport_types(app_framework::reflect::TypeRegistry& registry) {
  registry.register_component<ViewportState>();
  registry.register_component<ViewportCameraBinding>();
  registry.register_component<ViewportImageScale>();
  registry.register_component<ViewportToolbarVisibility>();
}

// Packs the generation above the index: generation 2 and index 5 give 0x200000005. With 64-bit
// pointers, an entity that reuses an index therefore gets a different ImGui ID.
const void* imgui_id(ecs::Entity entity) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
      (static_cast<std::uint64_t>(entity.generation) << 32) | entity.index));
}

/// The floating toolbar over the top of `pane`, when shown and there is room.
void draw_toolbar(view::ViewDrawContext& ctx, const tiles::Rect& pane) {
  ecs::World& world = ctx.world;
  const auto* visibility = world.is_alive(ctx.entity) ? world.get<ViewportToolbarVisibility>(ctx.entity) : nullptr;
  if (!visibility || !visibility->visible || !world.contains_resource<ViewportToolbarRegistry>()) return;
  const std::optional<tiles::Rect> strip = toolbar_strip(pane);
  if (!strip) return;
  ImGui::SetCursorScreenPos(tiles::to_imgui(strip->min));
  ImGui::PushID("viewport_toolbar");
  ImGui::PushID(imgui_id(ctx.entity));
  // ImGui reads a child size of zero as "use the remaining space", so each side is at least one
  // pixel.
  const ImVec2 size(std::max(strip->width(), 1.0f), std::max(strip->height(), 1.0f));
  if (ImGui::BeginChild("strip", size, false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_HorizontalScrollbar)) {
    world.resource_scope<ViewportToolbarRegistry>([&](ecs::World& w, ecs::Mut<ViewportToolbarRegistry> registry) {
      registry.read().draw(ctx.view_id, ctx.entity, w);
    });
  }
  // Called even when BeginChild returns false, as ImGui requires for child windows.
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

view::ViewBuilder<Viewport> Viewport::builder() {
  view::ViewBuilder<Viewport> builder = view::default_builder<Viewport>();
  builder.components.insert(ViewportState{});
  builder.components.insert(ViewportCameraBinding{});
  builder.components.insert(ViewportImageScale{});
  builder.components.insert(ViewportToolbarVisibility{});
  return builder;
}

// Binds the view directly to `camera`. The builder is taken by value and returned, so calls can be
// chained.
view::ViewBuilder<Viewport> camera(view::ViewBuilder<Viewport> builder, ecs::Entity camera) {
  builder.components.insert(ViewportCameraBinding{ViewportCameraBinding::Direct{camera}});
  return builder;
}

void Viewport::on_register(app_framework::app::App& app) const {
  add_panel::register_add_panel<Viewport>(app, default_title, true);
  register_viewport_types(app_framework::reflect::init_type_registry(app.world()).write().registry);
  app.world().init_resource<ViewportToolbarRegistry>();
}

// Skips the default pane drawing, with its fill, padding, scroll area and inspector controls, so
// the image can reach the pane's edges.
void Viewport::draw_raw(view::ViewDrawContext& ctx) const { draw(ctx); }

void record_frame(ecs::World& world, ecs::Entity entity, ecs::Entity window, const tiles::Rect& rect) {
  if (!world.is_alive(entity) || !world.has<ViewportState>(entity)) return;
  const ViewportFrame* current = world.get<ViewportFrame>(entity);
  // An unchanged frame is not inserted again.
  if (current && current->window == window && current->rect == rect) return;
  // A new frame replaces the whole component, so the aspect lock is carried over; the first frame
  // starts unlocked.
  world.insert(entity, ViewportFrame{window, rect, current && current->lock_aspect_ratio});
}

void Viewport::draw(view::ViewDrawContext& ctx) const {
  if (!ctx.world.is_alive(ctx.entity)) return;
  // Takes the whole window, not the remaining content region, so the cursor position has no effect
  // on the pane.
  const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const tiles::Rect pane{tiles::from_imgui(min), {min.x + size.x, min.y + size.y}};
  record_frame(ctx.world, ctx.entity, ctx.window, pane);
  present_image(ctx.world, ctx.entity, pane);
  draw_toolbar(ctx, pane);
  // The pointer over the scene itself (not its toolbar, a pop-up or an item in use) is
  // the scene camera's: the GUI does not want it there, so wheel steps and clicks pass.
  if (ImGui::IsWindowHovered()) ImGui::CaptureMouseFromApp(false);
}

}  // namespace velkora_editor::viewport

APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::viewport::ViewportState, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::viewport::ViewportCameraBinding, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::viewport::ViewportImageScale, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::viewport::ViewportToolbarVisibility, register_component);
