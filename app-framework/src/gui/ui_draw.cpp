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

/// The layers a blurred shadow edge is drawn with.
constexpr int kShadowLayers = 6;

/// Layer i of n grows the shadow box by blur·(i + 1)/n − blur/2, so the layers step
/// across the blurred edge; each has alpha 1 − (1 − a)^(1/n), so where all n overlap
/// (inside the edge) they compose to the shadow's alpha a.
void draw_shadow(ImDrawList& list, const ui::BoxShadow& shadow, ImVec2 min, ImVec2 max, float radius) {
  const ImVec2 lo(min.x + shadow.offset_x - shadow.spread, min.y + shadow.offset_y - shadow.spread);
  const ImVec2 hi(max.x + shadow.offset_x + shadow.spread, max.y + shadow.offset_y + shadow.spread);
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  const int layers = shadow.blur > 0 ? kShadowLayers : 1;
  render::LinearRgba color = shadow.color;
  const float alpha = std::fmin(std::fmax(shadow.color.a, 0.0f), 1.0f);
  color.a = 1.0f - std::pow(1.0f - alpha, 1.0f / static_cast<float>(layers));
  const ImU32 encoded = srgb(color);
  for (int i = 0; i < layers; ++i) {
    const float grow = layers == 1 ? 0.0f : shadow.blur * static_cast<float>(i + 1) / layers - shadow.blur / 2;
    const ImVec2 a(lo.x - grow, lo.y - grow), b(hi.x + grow, hi.y + grow);
    if (b.x <= a.x || b.y <= a.y) continue;
    list.AddRectFilled(a, b, encoded, std::fmax(radius + grow, 0.0f));
  }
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
  const ui::BorderRadius* rounding = world.get<ui::BorderRadius>(e);
  const float radius =
      rounding ? std::fmax(std::fmin(rounding->radius, std::fmin(box->width, box->height) / 2), 0.0f) : 0.0f;
  if (const auto* shadow = world.get<ui::BoxShadow>(e)) draw_shadow(list, *shadow, min, max, radius);
  if (const auto* background = world.get<ui::BackgroundColor>(e))
    list.AddRectFilled(min, max, srgb(background->color), radius);
  if (const auto* border = world.get<ui::BorderColor>(e); border && node->border > 0) {
    const float half = node->border / 2;
    list.AddRect(ImVec2(min.x + half, min.y + half), ImVec2(max.x - half, max.y - half), srgb(border->color),
                 std::fmax(radius - half, 0.0f), 0, node->border);
  }
  // A picture fills the content box, as a replaced element does, so a border frames it.
  if (const std::optional<std::uint64_t> id = picture(world, e)) {
    const ui::ComputedNode content = box->content_box();
    list.AddImage(GuiUserTextures::texture_id(*id), ImVec2(content.x, content.y),
                  ImVec2(content.x + content.width, content.y + content.height));
  }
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
