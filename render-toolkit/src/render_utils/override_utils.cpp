/*
 * Keeps the single system camera's override pass in step with the chosen product and the camera's
 * target size. The command switches the product on request, while the system rebuilds the pass
 * whenever the target size changes, taking product and resolve flag from the camera's own
 * components. Both go through the same helpers, and both do nothing when there is no such camera
 * or more than one. A size with a zero side counts as no size, so no image is made from it.
 */
#include "render_toolkit/render_utils/override_utils.hpp"

#include <fmt/format.h>

#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/target_size.hpp"
#include "basic_render/resolve.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;
using Size = std::pair<std::uint32_t, std::uint32_t>;

namespace {

/// The one SystemCamera, none when there are none or several.
std::optional<ecs::Entity> system_camera(ecs::World& world) {
  const auto cameras = ecs::query<ecs::Entity, ecs::With<spawn::camera::SystemCamera>>(world).entities();
  return cameras.size() == 1 ? std::optional(cameras.front()) : std::nullopt;
}

/// The camera's target size when it has one with both sides.
std::optional<Size> usable_size(const ecs::World& world, ecs::Entity camera) {
  const render::Camera* settings = world.get<render::Camera>(camera);
  if (!settings) return std::nullopt;
  const std::optional<Size> size = render::physical_target_size(world, settings->target);
  if (!size || size->first == 0 || size->second == 0) return std::nullopt;
  return size;
}

// The product is checked before the image assets are required, so product 0 works in a world that
// has none; products 1 and 2 fault there.
std::optional<asset::Handle<image::Image>> product_image(ecs::World& world, std::uint8_t product, const Size& size) {
  if (product != 1 && product != 2) return std::nullopt;
  if (!world.contains_resource<asset::Assets<image::Image>>())
    tarven_utils::fault("app_framework::asset::Assets<app_framework::image::Image> does not exist: no product image "
                        "can be made");
  return make_product_image(world.resource<asset::Assets<image::Image>>(), product, size);
}

// The resolve key carries the flag as its value: false ColorfulSegmentation, true Segmentation.
basic_render::ViewResolveKey resolve_key(bool resolve) { return static_cast<basic_render::ViewResolveKey>(resolve ? 1 : 0); }
bool resolves(basic_render::ViewResolveKey key) { return key != basic_render::ViewResolveKey::ColorfulSegmentation; }

/// Products from depth on sample the depth; colour and segmentation only draw into it.
std::uint32_t depth_usages(std::uint8_t product) {
  return render::TextureUsage::RenderAttachment | (product >= 2 ? render::TextureUsage::TextureBinding : 0u);
}

}  // namespace

// Both slots are emptied before one is filled, so a switch from 1 to 2 cannot leave the old colour
// image behind. Any other product leaves both empty, whatever image was passed.
void set_render_products(basic_render::OverridePass& pass, std::uint8_t product,
                         std::optional<asset::Handle<image::Image>> image) {
  pass.color_image.reset();
  pass.depth_image.reset();
  if (product == 1) pass.color_image = std::move(image);
  else if (product == 2) pass.depth_image = std::move(image);
}

std::optional<asset::Handle<image::Image>> make_product_image(asset::Assets<image::Image>& images, std::uint8_t product,
                                                              Size size) {
  if (product != 1 && product != 2) return std::nullopt;
  // Product 1 holds unsigned integers per pixel and product 2 floats, so whatever reads the image
  // must match that format.
  const auto format = product == 1 ? render::TextureFormat::R32Uint : render::TextureFormat::R32Float;
  return images.add(image::Image::render_target(size.first, size.second, format));
}

// Applies the switch to whichever of the four components the camera has and skips those it lacks.
// The checks that can drop the command or fault on a missing status come before the first write,
// so neither leaves a half-switched camera.
ecs::CommandResult SwitchCameraRenderModeCmd::apply(ecs::World& world) {
  const std::optional<ecs::Entity> camera = system_camera(world);
  if (!camera) return {};
  const std::optional<Size> size = usable_size(world, *camera);
  // A product needs the size of its image: the command is dropped until the camera has one.
  if (product != 0 && !size) return {};
  if (!world.contains_resource<CameraRenderModeStatus>())
    tarven_utils::fault(fmt::format("{} does not exist", tarven_utils::type_name<CameraRenderModeStatus>()));
  // Without a size only product 0 gets this far: the image is then absent, and the pass below has
  // its slots cleared but keeps its old width and height.
  std::optional<asset::Handle<image::Image>> image = size ? product_image(world, product, *size) : std::nullopt;
  if (auto pass = world.get_mut<basic_render::OverridePass>(*camera)) {
    set_render_products(pass->get_mut(), product, std::move(image));
    if (size) std::tie(pass->get_mut().width, pass->get_mut().height) = *size;
  }
  if (auto mode = world.get_mut<basic_render::CameraRenderMode>(*camera))
    mode->get_mut() = static_cast<basic_render::CameraRenderMode>(product);
  if (auto camera_3d = world.get_mut<render::Camera3d>(*camera)) camera_3d->get_mut().depth_texture_usages = depth_usages(product);
  if (auto key = world.get_mut<basic_render::ViewResolveKey>(*camera)) key->get_mut() = resolve_key(resolve);
  // Written last, and also when the camera lacked some of the components above, so the status
  // tells what was requested.
  world.get_resource_mut<CameraRenderModeStatus>()->get_mut() = {resolve, product};
  return {};
}

// Runs on each update and returns early while the pass already has the target's size. When a
// target goes from 1280 x 720 to 1920 x 1080 the sizes differ once, a new pass with a new image is
// inserted, and the next run returns at the comparison.
void configure_system_camera(ecs::World& main) {
  const std::optional<ecs::Entity> camera = system_camera(main);
  if (!camera) return;
  const std::optional<Size> size = usable_size(main, *camera);
  if (!size) return;
  const auto* current = main.get<basic_render::OverridePass>(*camera);
  if (current && Size{current->width, current->height} == *size) return;

  const auto* mode = main.get<basic_render::CameraRenderMode>(*camera);
  // A camera not configured yet has neither component and starts with product 0 and resolve on,
  // the same values a world reset puts into the status.
  const std::uint8_t product = mode ? static_cast<std::uint8_t>(*mode) : 0;
  const auto* key = main.get<basic_render::ViewResolveKey>(*camera);
  const bool resolve = key ? resolves(*key) : true;
  // A fresh pass replaces the old one whole, so no image of the former size stays in it.
  basic_render::OverridePass pass;
  pass.width = size->first;
  pass.height = size->second;
  set_render_products(pass, product, product_image(main, product, *size));
  main.insert(*camera, std::move(pass));
  main.insert(*camera, static_cast<basic_render::CameraRenderMode>(product));
  main.insert(*camera, resolve_key(resolve));
  main.insert(*camera, render::Msaa::Off);
}

// Inserting replaces the status or creates it when absent.
void render_world_reset(const ecs::Trigger<scene::RenderWorldEvent>& trigger, ecs::Commands& commands) {
  if (trigger.event == scene::RenderWorldEvent::Clean) commands.insert_resource(CameraRenderModeStatus{true, 0});
}

}  // namespace render_toolkit::render_utils
