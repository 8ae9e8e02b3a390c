#include "app_framework/gui/user_textures.hpp"

namespace app_framework::gui {

std::uint64_t GuiUserTextures::add_image(asset::AssetId<image::Image> image) {
  const auto [it, fresh] = ids_.try_emplace(image, next_);
  if (fresh) images_.emplace(next_++, image);
  return it->second;
}

void GuiUserTextures::remove_image(asset::AssetId<image::Image> image) {
  const auto found = ids_.find(image);
  if (found == ids_.end()) return;
  images_.erase(found->second);
  ids_.erase(found);
}

std::optional<std::uint64_t> GuiUserTextures::image_id(asset::AssetId<image::Image> image) const {
  const auto found = ids_.find(image);
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

std::optional<asset::AssetId<image::Image>> GuiUserTextures::image_for(std::uint64_t id,
                                                                       const asset::Assets<image::Image>& images) const {
  const auto found = images_.find(id);
  if (found == images_.end() || !images.contains(found->second)) return std::nullopt;
  return found->second;
}

}  // namespace app_framework::gui
