#include "app_framework/render/texture_cache.hpp"

namespace app_framework::render {

CachedTexture TextureCache::get(RenderDevice& device, const TextureDescriptor& descriptor) {
  std::vector<Entry>& entries = textures_[descriptor];
  for (Entry& entry : entries)
    if (!entry.taken) {
      entry.taken = true;
      entry.frames_since_last_use = 0;
      return entry.texture;
    }
  auto texture = Texture::create(device, descriptor);
  TextureViewDescriptor view;
  view.label = descriptor.label;
  entries.push_back({{texture, TextureView::create(texture, view)}, true, 0});
  return entries.back().texture;
}

void TextureCache::update() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    std::vector<Entry>& entries = it->second;
    for (Entry& entry : entries) {
      if (!entry.taken) ++entry.frames_since_last_use;
      entry.taken = false;
    }
    std::erase_if(entries, [](const Entry& entry) { return entry.frames_since_last_use >= 3; });
    it = entries.empty() ? textures_.erase(it) : std::next(it);
  }
}

std::size_t TextureCache::size() const {
  std::size_t count = 0;
  for (const auto& [descriptor, entries] : textures_) count += entries.size();
  return count;
}

}  // namespace app_framework::render
