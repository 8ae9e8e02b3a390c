#pragma once

// Texture records of a scene's catalogue for the loading tests.

#include "velkora_scene_descriptor/visuals/texture.hpp"

namespace render_toolkit_test {

inline velkora_scene_descriptor::visuals::Texture file_texture(
    const char* path, velkora_scene_descriptor::visuals::TextureType type,
    velkora_scene_descriptor::visuals::ColorSpace space = velkora_scene_descriptor::visuals::ColorSpace::Srgb) {
  velkora_scene_descriptor::visuals::Texture t;
  t.source = velkora_scene_descriptor::visuals::TextureFile{path};
  t.type_ = type;
  t.color_space = space;
  return t;
}

}  // namespace render_toolkit_test
