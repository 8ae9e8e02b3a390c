/*
 * Checks that the pixel size of a render target can be asked for in the main world, and that a
 * target whose size cannot be told there gives an empty optional. One world holds the images and
 * windows that the targets name by handle or entity.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/render/target_size.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework_test {
namespace {

using namespace app_framework;
using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

TEST(PhysicalTargetSize, IsKnownInTheMainWorldForSurfacesImagesAndWindowsWithASurface) {
  ecs::World main;
  auto& images = main.init_resource<asset::Assets<image::Image>>();
  const auto image = images.add(image::Image::render_target(30, 20, render::TextureFormat::Rgba8Unorm));
  const auto gone = images.add(image::Image::render_target(1, 1, render::TextureFormat::Rgba8Unorm));
  // The handle outlives its image here, which gives the lookup below a handle with nothing behind
  // it.
  images.remove(gone.id());
  window::Window shown;
  shown.resolution.physical_width = 800;
  shown.resolution.physical_height = 600;
  // Both windows carry the same 800 by 600 resolution, so the differing results come from the
  // RawWindowHandle alone.
  const ecs::Entity with_surface = main.spawn(shown, window::RawWindowHandle{});
  const ecs::Entity without_surface = main.spawn(shown);

  EXPECT_EQ(render::physical_target_size(main, render::SurfacelessTarget{64, 48}), Size({64, 48}));
  EXPECT_EQ(render::physical_target_size(main, render::ImageTarget{image}), Size({30, 20}));
  EXPECT_EQ(render::physical_target_size(main, render::ImageTarget{gone}), Size());
  EXPECT_EQ(render::physical_target_size(main, render::WindowTarget{with_surface}), Size({800, 600}));
  EXPECT_EQ(render::physical_target_size(main, render::WindowTarget{without_surface}), Size());
  EXPECT_EQ(render::physical_target_size(main, render::TextureViewTarget{3}), Size()) << "only the render world knows";
}

}  // namespace
}  // namespace app_framework_test
