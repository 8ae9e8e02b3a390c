// The client images that stand for a launched model's dynamic textures.

#include <gtest/gtest.h>

#include "tarven_render/load_model/placeholder_image.hpp"

namespace tarven_render::load_model {
namespace {

using render_toolkit::io::texture::DynamicTextureEntry;

// Fields not named here keep their defaults, so the entry is a shared texture unless a test sets
// the atlas fields.
DynamicTextureEntry entry(std::uint32_t width, std::uint32_t height, std::uint8_t channels) {
  DynamicTextureEntry made;
  made.width = width;
  made.height = height;
  made.channels = channels;
  return made;
}

TEST(PlaceholderImage, TheStandInIsOneTransparentBlackSrgbPixelKeptOnTheCpu) {
  const asset::image::Image image = dynamic_texture_stand_in();
  ASSERT_TRUE(image.pixels);
  // One pixel of 4 channels, all zero, alpha included, which makes it transparent.
  EXPECT_EQ(*image.pixels, (asset::image::Pixels{1, 1, 4, {0, 0, 0, 0}}));
  EXPECT_TRUE(image.is_srgb);
  EXPECT_TRUE(image.keep_in_cpu);
}

TEST(PlaceholderImage, AnAtlasSpansItsGridAndRecordsItsLayout) {
  DynamicTextureEntry atlas = entry(4, 2, 3);
  atlas.srgb = false;
  atlas.per_instance = true;
  atlas.atlas_cols = 2;
  atlas.atlas_rows = 3;
  // Five instances in a grid of 2 × 3 leave the last cell unused: the image still spans all six
  // cells and the count stays 5.
  atlas.instance_count = 5;
  const auto image = create_placeholder_image(atlas);
  ASSERT_TRUE(image);
  // 4·2 × 2·3 pixels of 3 bytes.
  EXPECT_EQ(image->pixels, (asset::image::Pixels{8, 6, 3, std::vector<std::uint8_t>(8 * 6 * 3, 0)}));
  // The tile size comes first, then columns and rows, then the instance count.
  EXPECT_EQ(image->texture_descriptor, (asset::image::TextureDescriptor{{4, 2, 2, 3}, 5}));
  EXPECT_FALSE(image->is_srgb);
  EXPECT_TRUE(image->keep_in_cpu);
}

TEST(PlaceholderImage, ASharedTextureHasNoLayoutAndAnUnusableOneGivesTheImageError) {
  const auto shared = create_placeholder_image(entry(2, 2, 4));
  ASSERT_TRUE(shared);
  // 2 × 2 pixels of 4 bytes are 16 bytes, with no grid to multiply by.
  EXPECT_EQ(shared->pixels->bytes.size(), 16u);
  EXPECT_FALSE(shared->texture_descriptor);
  // No image can be made of zero width, nor from one channel, as the next line shows. Both come
  // back as an error, not as an empty image.
  EXPECT_FALSE(create_placeholder_image(entry(0, 2, 4)));
  EXPECT_FALSE(create_placeholder_image(entry(2, 2, 1)));
}

}  // namespace
}  // namespace tarven_render::load_model
