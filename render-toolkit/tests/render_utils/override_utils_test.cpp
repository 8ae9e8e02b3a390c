/*
 * Checks how the system camera gets an override pass and is switched between render products.
 * configure_system_camera creates the pass from the camera's target size and renews its image when
 * the size changes; SwitchCameraRenderModeCmd sets image, depth usages, mode, resolve key and the
 * CameraRenderModeStatus resource together. Product 1 uses the colour slot, product 2 the depth
 * slot, and 0 and 3 neither. Clearing the scenes puts the status back to its default. spawn_probe
 * is tested apart from this, in a world of its own.
 */
#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/core_3d.hpp"
#include "basic_render/resolve.hpp"
#include "render_toolkit/render_utils/bake.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_utils {
namespace {

using namespace app_framework;
using basic_render::CameraRenderMode;
using basic_render::OverridePass;
using basic_render::ViewResolveKey;
using render::TextureUsage;

// Each call adds a new asset, so ids tell which handle ended up in a slot.
asset::Handle<image::Image> some_image(asset::Assets<image::Image>& images) {
  return images.add(image::Image::render_target(2, 2, render::TextureFormat::R32Uint));
}

TEST(SetRenderProducts, OnlyProductsOneAndTwoKeepTheImageInTheirSlot) {
  asset::Assets<image::Image> images;
  struct Case {
    std::uint8_t product;
    bool color, depth;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
    // Both slots start out filled, so the test also sees that a slot the product does not use is
    // emptied.
    OverridePass pass{some_image(images), some_image(images), 8, 8};
    const auto image = some_image(images);
    set_render_products(pass, c.product, image);
    EXPECT_EQ(pass.color_image.has_value(), c.color) << "product " << int(c.product);
    EXPECT_EQ(pass.depth_image.has_value(), c.depth) << "product " << int(c.product);
    if (pass.color_image) {
      EXPECT_EQ(pass.color_image->id(), image.id());
    }
    if (pass.depth_image) {
      EXPECT_EQ(pass.depth_image->id(), image.id());
    }
    EXPECT_EQ(pass.width, 8u) << "the size stays";
  }
}

/// A main world with images, the status and a system camera drawing `width` × `height`.
struct ModeWorld {
  ecs::World world;
  ecs::Entity camera;

  // Registering render_world_reset as an observer here is what lets the reset test reach it
  // through an event; no test calls it directly.
  explicit ModeWorld(std::uint32_t width = 40, std::uint32_t height = 30) {
    world.init_resource<asset::Assets<image::Image>>();
    world.init_resource<CameraRenderModeStatus>();
    ecs::add_observer<scene::RenderWorldEvent>(world, &render_world_reset);
    camera = spawn_camera(width, height);
  }
  ecs::Entity spawn_camera(std::uint32_t width, std::uint32_t height) {
    render::Camera settings;
    settings.target = render::SurfacelessTarget{width, height};
    return world.spawn(settings, render::Camera3d{}, spawn::camera::SystemCamera{});
  }
  void resize(std::uint32_t width, std::uint32_t height) {
    world.get_mut<render::Camera>(camera)->get_mut().target = render::SurfacelessTarget{width, height};
  }
  // The command is queued and the queue applied before returning, so its effects can be checked at
  // once and a fault from it reaches the caller.
  void apply(SwitchCameraRenderModeCmd command) {
    ecs::CommandQueue queue;
    ecs::Commands(world, queue).queue(command);
    queue.apply(world);
  }
  // The component is dereferenced unchecked, so configure_system_camera must have given the camera
  // its pass before this is called.
  const OverridePass& pass() const { return *world.get<OverridePass>(camera); }
  CameraRenderModeStatus status() const { return *world.get_resource<CameraRenderModeStatus>(); }
  std::uint32_t depth_usages() const { return world.get<render::Camera3d>(camera)->depth_texture_usages; }
  // Null stands for both an empty slot and a handle whose image is gone from the assets.
  const image::Image* image(const std::optional<asset::Handle<image::Image>>& handle) const {
    return handle ? world.get_resource<asset::Assets<image::Image>>()->get(handle->id()) : nullptr;
  }
};

TEST(ConfigureSystemCamera, GivesTheCameraAPassOfItsTargetsSizeOnceAndAgainOnlyWhenTheSizeChanges) {
  ModeWorld modes;
  configure_system_camera(modes.world);
  ASSERT_TRUE(modes.world.has<OverridePass>(modes.camera));
  EXPECT_EQ(modes.pass().width, 40u);
  EXPECT_EQ(modes.pass().height, 30u);
  EXPECT_FALSE(modes.pass().color_image || modes.pass().depth_image) << "colour: no product image";
  EXPECT_EQ(*modes.world.get<CameraRenderMode>(modes.camera), CameraRenderMode::Color);
  EXPECT_EQ(*modes.world.get<ViewResolveKey>(modes.camera), ViewResolveKey::Segmentation) << "resolved by default";
  EXPECT_EQ(*modes.world.get<render::Msaa>(modes.camera), render::Msaa::Off);

  modes.apply({false, 1});
  // This is a copy of the handle, so its id can still be compared after the pass has got another
  // image.
  const auto first = modes.pass().color_image;
  ASSERT_TRUE(modes.image(first));
  configure_system_camera(modes.world);
  EXPECT_EQ(modes.pass().color_image->id(), first->id()) << "same size: the image stays";

  // The image is made at the target's size, so a resize needs a new one, while its format and the
  // resolve key must come through unchanged.
  modes.resize(64, 48);
  configure_system_camera(modes.world);
  const auto second = modes.pass().color_image;
  ASSERT_TRUE(modes.image(second));
  EXPECT_NE(second->id(), first->id());
  EXPECT_EQ(modes.image(second)->width, 64u);
  EXPECT_EQ(modes.image(second)->format, render::TextureFormat::R32Uint);
  EXPECT_EQ(*modes.world.get<ViewResolveKey>(modes.camera), ViewResolveKey::ColorfulSegmentation)
      << "the mode's key is kept";
  configure_system_camera(modes.world);
  EXPECT_EQ(modes.pass().color_image->id(), second->id());
}

TEST(SwitchCameraRenderModeCmd, EachProductSetsItsImageDepthUsagesModeKeyAndStatus) {
  ModeWorld modes;
  configure_system_camera(modes.world);
  struct Case {
    bool resolve;
    std::uint8_t product;
    std::optional<render::TextureFormat> color, depth;
    std::uint32_t usages;
  };
  const std::uint32_t attach = TextureUsage::RenderAttachment, bind = TextureUsage::TextureBinding;
  // The cases share one world, so each switch has to undo the last: going from 2 to 0 must drop
  // the depth image and the TextureBinding usage. Product 3 needs the depth binding but no image
  // of its own.
  for (const Case& c : {Case{true, 2, std::nullopt, render::TextureFormat::R32Float, attach | bind},
                        Case{true, 0, std::nullopt, std::nullopt, attach},
                        Case{false, 1, render::TextureFormat::R32Uint, std::nullopt, attach},
                        Case{true, 3, std::nullopt, std::nullopt, attach | bind}}) {
    modes.apply({c.resolve, c.product});
    const std::string label = "product " + std::to_string(c.product);
    EXPECT_EQ(modes.status(), (CameraRenderModeStatus{c.resolve, c.product})) << label;
    EXPECT_EQ(static_cast<std::uint8_t>(*modes.world.get<CameraRenderMode>(modes.camera)), c.product) << label;
    EXPECT_EQ(*modes.world.get<ViewResolveKey>(modes.camera),
              c.resolve ? ViewResolveKey::Segmentation : ViewResolveKey::ColorfulSegmentation)
        << label;
    EXPECT_EQ(modes.depth_usages(), c.usages) << label;
    const image::Image* color = modes.image(modes.pass().color_image);
    const image::Image* depth = modes.image(modes.pass().depth_image);
    // A missing image becomes nullopt, so one comparison covers both presence and format.
    EXPECT_EQ(color ? std::optional(color->format) : std::nullopt, c.color) << label;
    EXPECT_EQ(depth ? std::optional(depth->format) : std::nullopt, c.depth) << label;
    for (const image::Image* made : {color, depth}) {
      if (!made) continue;
      EXPECT_EQ(made->width, 40u);
      EXPECT_EQ(made->height, 30u);
      // Masking leaves other usage bits free to vary; CopySrc is what allows the image to be
      // copied out.
      EXPECT_EQ(made->texture_usage & (attach | bind | TextureUsage::CopySrc), attach | bind | TextureUsage::CopySrc);
    }
  }
}

TEST(SwitchCameraRenderModeCmd, IsDroppedWithoutOneSystemCameraOrForAProductBeforeTheCameraHasASize) {
  ModeWorld two;
  configure_system_camera(two.world);
  // The second camera comes after the first has its pass, so the test sees that an ambiguous
  // switch leaves the existing pass alone and that a later configure gives the newcomer none.
  const ecs::Entity other = two.spawn_camera(10, 10);
  two.apply({true, 2});
  configure_system_camera(two.world);
  EXPECT_EQ(two.status(), CameraRenderModeStatus{});
  EXPECT_FALSE(two.pass().depth_image);
  EXPECT_FALSE(two.world.has<OverridePass>(other)) << "neither camera is configured";

  // A width of 0 counts as no size. Product 1 needs an image and is dropped without a status
  // change, while product 0 needs none and is recorded.
  ModeWorld unsized(0, 30);
  unsized.apply({true, 1});
  EXPECT_EQ(unsized.status(), CameraRenderModeStatus{});
  EXPECT_FALSE(unsized.world.has<CameraRenderMode>(unsized.camera));
  unsized.apply({false, 0});
  EXPECT_EQ(unsized.status(), (CameraRenderModeStatus{false, 0})) << "colour needs no size";
  configure_system_camera(unsized.world);
  EXPECT_FALSE(unsized.world.has<OverridePass>(unsized.camera));

  ModeWorld no_status;
  // The resource is removed before configuring, which works without it; the switch is what needs
  // it.
  no_status.world.remove_resource<CameraRenderModeStatus>();
  configure_system_camera(no_status.world);
  try {
    no_status.apply({true, 2});
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    // The fault names the absent resource by its qualified type name.
    EXPECT_NE(fault.message().find("render_toolkit::render_utils::CameraRenderModeStatus"), std::string::npos);
  }
  EXPECT_FALSE(no_status.pass().depth_image) << "the failed command changed nothing";
  EXPECT_EQ(*no_status.world.get<CameraRenderMode>(no_status.camera), CameraRenderMode::Color);
}

TEST(RenderWorldReset, ClearingTheScenesResetsTheStatus) {
  ModeWorld modes;
  configure_system_camera(modes.world);
  // Both fields are first moved away from {true, 0}, so the reset is visible in each.
  modes.apply({false, 2});
  ecs::CommandQueue queue;
  ecs::Commands(modes.world, queue).queue(scene::DespawnAllScenes{});
  queue.apply(modes.world);
  EXPECT_EQ(modes.status(), (CameraRenderModeStatus{true, 0}));
}

TEST(SpawnProbe, SpawnsAnUnrotatedEnvironmentLightProbeAtThePositionAndScale) {
  ecs::World world;
  auto& images = world.init_resource<asset::Assets<image::Image>>();
  const auto diffuse = some_image(images), specular = some_image(images);
  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  // The entity id is known at once, but its components exist after queue.apply, so the lookups
  // have to follow that call. Distinct numbers for position, scale and intensity make a swapped
  // argument show.
  const ecs::Entity probe = spawn_probe(commands, diffuse, specular, {1, 2, 3}, {4, 5, 6}, 250.0f);
  queue.apply(world);
  const auto* light = world.get<pbr::EnvironmentMapLight>(probe);
  ASSERT_TRUE(light);
  EXPECT_EQ(light->diffuse_map.id(), diffuse.id());
  EXPECT_EQ(light->specular_map.id(), specular.id());
  EXPECT_EQ(light->intensity, 250.0f);
  EXPECT_TRUE(light->rotation.isApprox(Eigen::Quaternionf::Identity()));
  EXPECT_TRUE(light->affects_lightmapped_mesh_diffuse);
  EXPECT_TRUE(world.has<pbr::LightProbe>(probe));
  const auto* pose = world.get<transform::Transform>(probe);
  ASSERT_TRUE(pose);
  EXPECT_EQ(pose->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(pose->scale, Eigen::Vector3f(4, 5, 6));
  EXPECT_TRUE(pose->rotation.isApprox(Eigen::Quaternionf::Identity()));
}

}  // namespace
}  // namespace render_toolkit::render_utils
