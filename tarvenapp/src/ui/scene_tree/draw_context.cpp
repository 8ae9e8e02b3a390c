/*
 * Builds the labels of joints and geoms in the scene tree. With `unique_name` set and a name
 * present, the label is the part after the last slash, so "robot/arm/elbow" becomes "elbow".
 * Otherwise it is the kind and index, such as "Joint-3".
 */
#include "tarvenapp/ui/scene_tree/draw_context.hpp"

#include <string_view>

#include <fmt/format.h>

namespace tarvenapp::ui::scene_tree {
namespace {

std::string display_name(bool unique_name, const std::optional<std::string>& name, std::string_view fallback,
                         std::uint64_t index) {
  if (unique_name && name) {
    const std::size_t slash = name->rfind('/');
    // A name without a slash is kept whole.
    return slash == std::string::npos ? *name : name->substr(slash + 1);
  }
  return fmt::format("{}-{}", fallback, index);
}

}  // namespace

std::string DrawContext::get_joint_display_name(const std::optional<std::string>& name, std::uint64_t index) const {
  return display_name(unique_name, name, "Joint", index);
}

std::string DrawContext::get_geom_display_name(const std::optional<std::string>& name, std::uint64_t index) const {
  return display_name(unique_name, name, "Geom", index);
}

}  // namespace tarvenapp::ui::scene_tree
