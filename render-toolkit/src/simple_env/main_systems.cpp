/*
 * Runs the main-world half of the simple environment. One system raises the modified flag when the
 * config changes; the other creates the two cube maps once, keeps their handles in
 * SimpleEnvResources and gives them as an environment light to 3-D cameras that have none.
 * SimpleEnvLight marks the cameras lit this way, so that later updates and removal touch those and
 * leave a camera's own environment map alone.
 */
#include "simple_env_systems.hpp"

namespace render_toolkit::simple_env {

using namespace app_framework;

namespace {

image::Image cube_image(std::uint32_t size, std::uint32_t mips) {
  image::Image image;
  image.width = size;
  image.height = size;
  image.layers = 6;
  image.mip_level_count = mips;
  image.format = render::TextureFormat::Rgba16Float;
  image.view_dimension = render::TextureViewDimension::Cube;
  // Copy-source too, so that the maps can be read back.
  image.texture_usage = render::TextureUsage::TextureBinding | render::TextureUsage::RenderAttachment |
                        render::TextureUsage::CopySrc;
  return image;
}

}  // namespace

image::Image simple_env_diffuse_image() {
  image::Image image = cube_image(diffuse_size, 1);
  // Its zeros are uploaded, which needs copy-destination usage too.
  image.texture_usage |= render::TextureUsage::CopyDst;
  // byte_size depends on the size, layer, mip and format fields, so the data is filled after
  // cube_image has set them.
  image.data.assign(image.byte_size(), std::byte{0});
  return image;
}

image::Image simple_env_specular_image() { return cube_image(specular_size, specular_mips); }

void mark_simple_env_modified_on_config_change(app::Res<SimpleEnvModified> modified,
                                               std::optional<app::Res<SimpleEnvConfig>> config) {
  if (config && (config->is_added() || config->is_changed())) modified->mark_modified();
}

void prepare_simple_env_textures(ecs::Commands commands, app::ResMut<asset::Assets<image::Image>> images,
                                 std::optional<app::Res<SimpleEnvResources>> resources,
                                 std::optional<app::Res<SimpleEnvConfig>> config, CamerasWithoutEnvironment bare,
                                 SimpleEnvCameras marked) {
  // A missing config counts as disabled. The map handles stay in SimpleEnvResources, so enabling
  // the environment again reuses the same images.
  if (!config || !(*config)->enabled) {
    marked.for_each([&](ecs::Entity camera, ecs::Mut<pbr::EnvironmentMapLight>) {
      commands.entity(camera).remove<pbr::EnvironmentMapLight>();
      commands.entity(camera).remove<SimpleEnvLight>();
    });
    return;
  }
  SimpleEnvResources maps;
  if (resources) {
    maps = **resources;
  } else {
    // The resource insert is deferred, so the local copy supplies the handles to the cameras
    // handled below in this same run.
    maps = {images->add(simple_env_diffuse_image()), images->add(simple_env_specular_image())};
    commands.insert_resource(maps);
  }
  const float intensity = (*config)->intensity;
  marked.for_each([&](ecs::Entity, ecs::Mut<pbr::EnvironmentMapLight> light) {
    // The comparison goes through read(), and the light is opened for writing just when the
    // intensity differs, so an unchanged value does not count as a change each frame.
    if (light.read().intensity != intensity) light->intensity = intensity;
  });
  bare.for_each([&](ecs::Entity camera) {
    commands.entity(camera).insert(
        pbr::EnvironmentMapLight{maps.diffuse, maps.specular, intensity, Eigen::Quaternionf::Identity(), true});
    commands.entity(camera).insert(SimpleEnvLight{});
  });
}

}  // namespace render_toolkit::simple_env
