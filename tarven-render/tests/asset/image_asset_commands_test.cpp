// Client images on the service: what the asset commands make of the framework's images.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "render_toolkit/scene/dynamic_texture_material_index.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/asset/id_asset_map.hpp"
#include "tarven_render/asset/image/image.hpp"
#include "tarven_render/asset/image/image_asset_commands.hpp"

namespace tarven_render::asset {
namespace {

namespace af = app_framework;
using image::Image;
using RenderImages = af::asset::Assets<af::image::Image>;
using Materials = af::asset::Assets<af::pbr::StandardMaterial>;

// A world with the resources the image commands work on. The helpers apply a command at once, with
// no queue or client state in between, so a test sees its effect on the next line.
struct Service {
  Service() {
    world.insert_resource(RenderImages{});
    world.insert_resource(Materials{});
    world.insert_resource(IdAssetMap{});
    world.insert_resource(render_toolkit::scene::DynamicTextureMaterialIndex{});
  }
  // The id is given directly, so a test picks its own numbers instead of drawing them from an
  // asset set.
  void create(Image client, std::uint64_t id) { CreateAsset<Image>(std::move(client), {id}).apply(world); }
  void update(Image client, std::uint64_t id) { UpdateAsset<Image>(std::move(client), {id}).apply(world); }
  void remove(std::uint64_t id) { RemoveAsset<Image>({id}).apply(world); }
  const IdAssetMap& map() { return world.resource<IdAssetMap>(); }
  // Goes from the id to its map entry and from there to the image store. Null means that the entry
  // is missing or that the store no longer holds the image.
  const af::image::Image* render_image(std::uint64_t id) {
    const IdAssetMap::Entry* entry = map().find({id});
    return entry ? world.resource<RenderImages>().get(entry->image.id()) : nullptr;
  }

  af::ecs::World world;
};

// The height is fixed at 1, so bytes must hold width × channels values, such as 2 × 3 = 6 for two
// RGB pixels. The result is dereferenced without a check, so callers must pass matching sizes.
Image pixels(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint8_t channels, bool srgb, bool keep) {
  return *Image::from_pixels(bytes, width, 1, channels, srgb, keep);
}

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  // std::byte takes no implicit conversion from int, so each value is converted by hand; values
  // belong in 0 to 255.
  for (int value : values) out.push_back(std::byte(value));
  return out;
}

// The first case sets the sRGB flag and clears the keep flag, the second does the reverse, so a
// creation that mixed up the two would fail. The last case passes a default Image and so pins its
// default flags as well.
TEST(ImageAssetCommands, ACreationMakesAnRgbaRenderImageInTheWorldsAsked) {
  struct Case {
    const char* name;
    Image client;
    std::uint32_t width;
    af::render::TextureFormat format;
    std::uint32_t usage;
    std::vector<std::byte> data;
  };
  const Case cases[] = {
      {"RGB gains an opaque alpha; sRGB; render world only", pixels({1, 2, 3, 4, 5, 6}, 2, 3, true, false), 2,
       af::render::TextureFormat::Rgba8UnormSrgb, af::image::RenderAssetUsages::RenderWorld,
       bytes({1, 2, 3, 255, 4, 5, 6, 255})},
      {"RGBA kept as it is; linear; kept on the CPU", pixels({9, 8, 7, 6}, 1, 4, false, true), 1,
       af::render::TextureFormat::Rgba8Unorm, af::image::RenderAssetUsages::Both, bytes({9, 8, 7, 6})},
      {"no pixels: an empty 1 × 1 image", Image{}, 1, af::render::TextureFormat::Rgba8UnormSrgb,
       af::image::RenderAssetUsages::Both, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so id 4 is unused every time.
    Service service;
    service.create(c.client, 4);
    const af::image::Image* made = service.render_image(4);
    // Stops the test here, because the checks below read through the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, c.width);
    EXPECT_EQ(made->height, 1u);
    EXPECT_EQ(made->format, c.format);
    EXPECT_EQ(made->asset_usage, c.usage);
    EXPECT_EQ(made->data, c.data);
  }
}

// An update must write into the image behind the existing handle, so that whatever holds that
// handle sees the new pixels, and must mark the materials that sample it as modified.
TEST(ImageAssetCommands, AnUpdateRewritesTheSameRenderImageAndTouchesItsMaterials) {
  Service service;
  const auto sampling = service.world.resource<Materials>().add(af::pbr::StandardMaterial{});
  const auto other = service.world.resource<Materials>().add(af::pbr::StandardMaterial{});
  // The index lists material ids under a texture name. The map entry for image 2 below carries the
  // same name, which links the image to this material and not to the other one.
  service.world.resource<render_toolkit::scene::DynamicTextureMaterialIndex>().materials["screen"] = {sampling.id()};
  const auto placeholder = service.world.resource<RenderImages>().add(af::image::Image{});
  service.world.resource<IdAssetMap>().insert({2}, placeholder, "screen");
  (void)service.world.resource<RenderImages>().take_events();
  (void)service.world.resource<Materials>().take_events();

  // The adds above raised events of their own; with those drained, the events read below come from
  // this update.
  service.update(pixels({10, 20, 30}, 1, 3, true, false), 2);

  EXPECT_EQ(service.map().find({2})->image, placeholder) << "the handle stays";
  EXPECT_EQ(service.render_image(2)->data, bytes({10, 20, 30, 255}));
  using Event = af::asset::AssetEvent<af::image::Image>;
  // The whole list is compared, so a repeated event or one of another kind fails too.
  EXPECT_EQ(service.world.resource<RenderImages>().take_events(),
            (std::vector<Event>{{af::asset::AssetEventKind::Modified, placeholder.id()}}));
  using MaterialEvent = af::asset::AssetEvent<af::pbr::StandardMaterial>;
  EXPECT_EQ(service.world.resource<Materials>().take_events(),
            (std::vector<MaterialEvent>{{af::asset::AssetEventKind::Modified, sampling.id()}}))
      << "only the material sampling the texture, not " << other.id().index.index;
}

TEST(ImageAssetCommands, ARemovalReleasesTheRenderImage) {
  Service service;
  service.create(pixels({1, 2, 3, 4}, 1, 4, true, false), 0);
  const auto handle = service.map().find({0})->image;
  // The two owners are the map entry and the copy taken on the line above.
  EXPECT_EQ(handle.strong_count(), 2);
  service.remove(0);
  EXPECT_EQ(service.map().find({0}), nullptr);
  EXPECT_EQ(handle.strong_count(), 1) << "only this test's copy holds it now";
}

// Each case starts from one stored image, id 0 with four bytes of 7, and runs a command that has
// to be skipped. The warnings differ by what was missing: the handle, the pixels or the render
// image.
TEST(ImageAssetCommands, CommandsWithNothingToWorkOnWarnAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Service&)> act;
    std::string warning;
  };
  const Case cases[] = {
      {"update of an unknown id", [](Service& s) { s.update(pixels({1, 2, 3}, 1, 3, true, false), 5); },
       "UpdateAsset<Image>: no handle found for image id Id { id: 5 }, skipping update"},
      {"update without pixels", [](Service& s) { s.update(Image{}, 0); },
       "UpdateAsset<Image>: no data provided for image id Id { id: 0 }, skipping update"},
      {"update of a render image gone from the store",
       [](Service& s) {
         // Read from the map before the image is removed from the store. The map entry stays, so
         // the update finds a handle with no image behind it.
         const auto id = s.map().find({0})->image.id();
         (void)s.world.resource<RenderImages>().remove(id);
         s.update(pixels({1, 2, 3}, 1, 3, true, false), 0);
       },
       "UpdateAsset<Image>: no render image found for image id Id { id: 0 }, skipping update"},
      {"removal of an unknown id", [](Service& s) { s.remove(5); }, "Try to remove a asset with invalid id Id { id: 5 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Service service;
    service.create(pixels({7, 7, 7, 7}, 1, 4, true, false), 0);
    // Set up after the creation, so the text searched below belongs to the command under test.
    tarven_log_testing::LogCapture log;
    c.act(service);
    // The level is part of the searched text, so the same words logged at another level would
    // fail.
    EXPECT_NE(log.text().find("|warning|" + c.warning), std::string::npos) << log.text();
    // Holds in the case with the emptied store too: a skipped update does not clean up the entry.
    EXPECT_EQ(service.map().len(), 1u);
    // Null only in the case that took the image out of the store; the others must still have the
    // old bytes.
    if (const af::image::Image* kept = service.render_image(0)) {
      EXPECT_EQ(kept->data, bytes({7, 7, 7, 7}));
    }
  }
}

}  // namespace
}  // namespace tarven_render::asset
