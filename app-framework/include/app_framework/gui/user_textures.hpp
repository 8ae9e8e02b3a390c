#pragma once

// The table from image assets to the texture ids ImGui draws with (ImTextureID). It
// holds the images weakly: an id stays reserved for its image, but once the image asset
// is gone `image_for` answers nothing and the renderer draws nothing for it. Id 0 is
// the font atlas.

#include <cstdint>
#include <map>
#include <optional>

#include "app_framework/asset/assets.hpp"
#include "app_framework/image/image.hpp"

namespace app_framework::gui {

class GuiUserTextures {
public:
  /// The id of `image`, given out on first use.
  std::uint64_t add_image(asset::AssetId<image::Image> image);
  /// Forgets the image; its id is not given out again.
  void remove_image(asset::AssetId<image::Image> image);
  std::optional<std::uint64_t> image_id(asset::AssetId<image::Image> image) const;
  /// The image of `id` while the asset exists in `images`.
  std::optional<asset::AssetId<image::Image>> image_for(std::uint64_t id,
                                                        const asset::Assets<image::Image>& images) const;

  /// `id` as ImGui takes it.
  static void* texture_id(std::uint64_t id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

private:
  std::map<asset::AssetId<image::Image>, std::uint64_t> ids_;
  std::map<std::uint64_t, asset::AssetId<image::Image>> images_;
  std::uint64_t next_ = 1;
};

}  // namespace app_framework::gui
