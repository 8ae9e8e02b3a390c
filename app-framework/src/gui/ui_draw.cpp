#include "ui_draw.hpp"

#include <cmath>
#include <string_view>

#include <imgui.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"

namespace app_framework::gui {

namespace {

/// ImGui's vertex colours are sRGB-encoded like its style colours:
/// s = 12.92·c for c ≤ 0.0031308, else 1.055·c^(1/2.4) − 0.055.
ImU32 srgb(const render::LinearRgba& c) {
  auto encode = [](float v) {
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  };
  return ImGui::ColorConvertFloat4ToU32(ImVec4(encode(c.r), encode(c.g), encode(c.b), std::fmin(std::fmax(c.a, 0.0f), 1.0f)));
}

/// The picture an image or viewport node shows: its image asset, while it exists.
std::optional<std::uint64_t> picture(ecs::World& world, ecs::Entity e) {
  std::optional<asset::AssetId<image::Image>> image;
  if (const auto* node = world.get<ui::ImageNode>(e)) image = node->image.id();
  if (const auto* node = world.get<ui::ViewportNode>(e))
    if (const auto* camera = world.get<render::Camera>(node->camera))
      if (const auto* target = std::get_if<render::ImageTarget>(&camera->target)) image = target->handle.id();
  const auto* images = world.get_resource<asset::Assets<image::Image>>();
  if (!image || !images || !images->contains(*image)) return std::nullopt;
  if (!world.contains_resource<GuiUserTextures>()) world.init_resource<GuiUserTextures>();
  return world.resource<GuiUserTextures>().add_image(*image);
}

void draw_text(ImDrawList& list, const ui::Text& text, ImVec2 at) {
  const ImU32 color = srgb(text.color);
  const float line_step = text.font_size * text.line_height;
  // ImGui places a line's top at the position; centre the glyphs in the line height.
  float y = at.y + (line_step - text.font_size) / 2;
  std::string_view rest = text.text;
  for (;;) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    list.AddText(nullptr, text.font_size, ImVec2(at.x, y), color, line.data(), line.data() + line.size());
    // The one font has no bold face: bold is the line drawn again a pixel to the right.
    if (text.weight == ui::FontWeight::Bold)
      list.AddText(nullptr, text.font_size, ImVec2(at.x + 1, y), color, line.data(), line.data() + line.size());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    y += line_step;
  }
}

void draw_node(ecs::World& world, ImDrawList& list, ecs::Entity e) {
  const ui::ComputedNode* box = world.get<ui::ComputedNode>(e);
  const ui::Node* node = world.get<ui::Node>(e);
  if (!box || !node || node->display == ui::Display::None) return;
  const ImVec2 min(box->x, box->y), max(box->x + box->width, box->y + box->height);
  if (const auto* background = world.get<ui::BackgroundColor>(e)) list.AddRectFilled(min, max, srgb(background->color));
  if (const auto* border = world.get<ui::BorderColor>(e); border && node->border > 0) {
    const float half = node->border / 2;
    list.AddRect(ImVec2(min.x + half, min.y + half), ImVec2(max.x - half, max.y - half), srgb(border->color), 0.0f, 0,
                 node->border);
  }
  if (const std::optional<std::uint64_t> id = picture(world, e))
    list.AddImage(GuiUserTextures::texture_id(*id), min, max);
  if (const auto* text = world.get<ui::Text>(e))
    draw_text(list, *text, ImVec2(box->content_box().x, box->content_box().y));
  if (const auto* children = world.get<transform::Children>(e))
    for (ecs::Entity child : std::vector<ecs::Entity>(children->entities)) draw_node(world, list, child);
}

}  // namespace

void draw_ui_nodes(ecs::World& world, ImDrawList& list, ecs::Entity camera, bool primary) {
  for (ecs::Entity root :
       ecs::query<ecs::Entity, ecs::With<ui::Node>, ecs::Without<transform::ChildOf>>(world).entities()) {
    const ui::UiTargetCamera* target = world.get<ui::UiTargetCamera>(root);
    if (target ? target->camera == camera : primary) draw_node(world, list, root);
  }
}

}  // namespace app_framework::gui
