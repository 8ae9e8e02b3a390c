// The render-target word of a camera record: 0 the window, (width << 32) | height an image.

#include <gtest/gtest.h>

#include "tarvensim/plugins/camera/render_target.hpp"

namespace {

using namespace tarvensim::plugins::camera;

// Checks that packing and unpacking an image size are inverse up to the largest 32-bit width and
// height.
TEST(RenderTargetWordTest, ImagesRoundTripAndEveryOtherWordIsTheWindow) {
  const ImageTargetSize images[] = {{1, 1}, {400, 300}, {0xFFFFFFFFu, 1}, {1, 0xFFFFFFFFu}};
  for (const ImageTargetSize& size : images) {
    EXPECT_EQ(decode_render_target(image_render_target(size)), size) << size.width << "x" << size.height;
  }
  EXPECT_EQ(image_render_target({400, 300}), (std::uint64_t{400} << 32) | 300);

  // 300 has a zero width and 400 << 32 a zero height: one zero half is enough to make the word
  // mean the window.
  const std::uint64_t windows[] = {kWindowRenderTarget, 300, std::uint64_t{400} << 32};
  for (const std::uint64_t word : windows) EXPECT_EQ(decode_render_target(word), std::nullopt) << word;
}

}  // namespace
