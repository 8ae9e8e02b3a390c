/*
 * Puts a prefix or suffix on the names of lights, cameras, materials and textures, and on the
 * names by which they point at other things, so references still match once both sides are renamed
 * alike. The trailing bool plays no part in any of the four.
 */
#include "velkora_scene_descriptor/visuals/camera.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"
#include "velkora_scene_descriptor/visuals/material.hpp"
#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace velkora_scene_descriptor::visuals {

using tools::name::NameModifyKind;

void Light::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  // get_if gives null for every other mode, and those are left as they are.
  if (auto* target = std::get_if<TrackTargetBody>(&mode))
    tools::name::modify_name_with_kind(target->value, kind, affix);
}

void Camera::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(track_target, kind, affix);
}

void Material::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
  tools::name::modify_name_with_kind(texture_name, kind, affix);
  for (auto& layer : layers) tools::name::modify_name_with_kind(layer.texture_name, kind, affix);
}

void Texture::modify_name_with_kind(NameModifyKind kind, std::string_view affix, bool) {
  tools::name::modify_name_with_kind(name, kind, affix);
}

}  // namespace velkora_scene_descriptor::visuals
