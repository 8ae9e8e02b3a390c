#pragma once

// Textures kept across frames by descriptor (label included). Within a frame each
// `get` takes a texture not yet taken in that frame (made when none is free); at
// `update`, the end of a frame, a texture unused for three frames in a row is freed.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app_framework/render/texture.hpp"

namespace app_framework::render {

struct CachedTexture {
  std::shared_ptr<Texture> texture;
  std::shared_ptr<TextureView> default_view;
};

class TextureCache {
public:
  CachedTexture get(RenderDevice& device, const TextureDescriptor& descriptor);
  void update();
  /// Textures held, taken or not.
  std::size_t size() const;

private:
  struct Entry {
    CachedTexture texture;
    bool taken = false;
    std::uint32_t frames_since_last_use = 0;
  };
  std::map<TextureDescriptor, std::vector<Entry>> textures_;
};

}  // namespace app_framework::render
