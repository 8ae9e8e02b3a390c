// The scene textures visual spawning looks up by name: the skybox, the two environment
// maps, and the probes lit by the diffuse map.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/lights.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/visual/spawn_visuals.hpp"
#include "tarvensim/compiler/visuals.hpp"

namespace {

namespace af = app_framework;
using render_toolkit::io::texture::TextureHandle;
using render_toolkit::io::texture::TextureType;
using tarvenapp::visual::NamedTextures;

// Blank images in an in-memory store stand for the scene's textures, and the tests check which of
// them each lookup by name picks. The skybox and environment map lookups are called directly on
// small name tables. The probe test goes further: it puts probes in a model, records their
// spawning as commands, applies the queue to a bare world and queries the result. Each image is a
// separate entry in the store, so comparing handles shows which texture was used.
struct Images {
  af::asset::Assets<af::image::Image> store;
  TextureHandle texture(TextureType type = TextureType::D2) { return {store.add(af::image::Image{}), type}; }
};

TEST(TextureLookup, TheSkyboxOnlyWhenFlaggedAsOne) {
  Images images;
  const TextureHandle sky = images.texture(TextureType::Skybox);
  // The name alone is not enough: the texture must also be of type Skybox. The result is the image
  // handle without its type.
  EXPECT_EQ(tarvenapp::visual::get_skybox_tex({{"skybox", sky}}), std::optional(sky.image));
  EXPECT_FALSE(tarvenapp::visual::get_skybox_tex({}).has_value());

  // Capturing starts after the lookups above, so the log text comes from the wrongly typed texture
  // alone.
  tarven_log_testing::LogCapture log;
  // texture() defaults to D2, so the name matches but the type does not. The lookup then warns and
  // returns nothing.
  EXPECT_FALSE(tarvenapp::visual::get_skybox_tex({{"skybox", images.texture()}}).has_value());
  EXPECT_NE(log.text().find("warning: try to assign a non-skybox image to camera skybox rendering"), std::string::npos)
      << log.text();
}

TEST(TextureLookup, TheEnvironmentMapNeedsBothMaps) {
  Images images;
  // Two different images, so that swapping diffuse and specular would fail the comparisons.
  const TextureHandle diffuse = images.texture(), specular = images.texture();
  const auto both = tarvenapp::visual::get_envmap_tex({{"diff_env_map", diffuse}, {"spec_env_map", specular}});
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->diffuse, diffuse.image);
  EXPECT_EQ(both->specular, specular.image);
  // One map without the other counts as no environment map, whichever of the two is missing.
  EXPECT_FALSE(tarvenapp::visual::get_envmap_tex({{"diff_env_map", diffuse}}).has_value());
  EXPECT_FALSE(tarvenapp::visual::get_envmap_tex({{"spec_env_map", specular}}).has_value());
}

// One parameter row. The name becomes part of the test's name, so it may hold just letters, digits
// and underscores, and probes is the number of light probes expected in the world.
struct ProbeCase {
  const char* name;
  bool with_diffuse;
  std::size_t probes;
};

class SpawnProbes : public testing::TestWithParam<ProbeCase> {};

velkora_scene_descriptor::visuals::Probe probe(std::optional<std::string> texture) {
  velkora_scene_descriptor::visuals::Probe out;
  out.texture = std::move(texture);
  return out;
}

TEST_P(SpawnProbes, OnlyProbesWithANamedTextureAndADiffuseMap) {
  Images images;
  // "room" is the one probe texture in the table. Of the three probes below, one names it, one
  // names nothing and one names "hall", which the table lacks, so at most one can spawn.
  NamedTextures textures{{"room", images.texture(TextureType::Probe)}};
  if (GetParam().with_diffuse) textures.emplace("diff_env_map", images.texture());

  velkora_scene_descriptor::visuals::Visual visual;
  visual.probes.push_back(probe("room"));
  visual.probes.back().position = {1, 2, 3};
  visual.probes.push_back(probe(std::nullopt));
  visual.probes.push_back(probe("hall"));
  tarvensim_core::model::Model model = tarvensim_core::model::Model::default_model();
  model.add_module(tarvensim::compiler::Visuals{visual});

  af::ecs::World world;
  af::ecs::CommandQueue queue;
  // Commands records into the queue. The probes exist in the world once the queue is applied
  // below, so the query has to come after that.
  af::ecs::Commands commands(world, queue);
  render_toolkit::visual::VisualConfig config;
  tarvenapp::visual::spawn_probes({commands, config}, model, textures);
  queue.apply(world);

  const auto probes = af::ecs::query<af::ecs::Entity, af::ecs::With<af::pbr::LightProbe>>(world).entities();
  ASSERT_EQ(probes.size(), GetParam().probes);
  // Without the diffuse map not even the "room" probe spawns, and there is no entity left to
  // inspect.
  if (probes.empty()) return;
  // The position was set on the "room" probe alone, so it identifies which of the three was
  // spawned.
  EXPECT_EQ(world.get<af::transform::Transform>(probes[0])->translation, Eigen::Vector3f(1, 2, 3));
  const auto* light = world.get<af::pbr::EnvironmentMapLight>(probes[0]);
  ASSERT_NE(light, nullptr);
  // The probe's diffuse light comes from the shared scene map, while its specular light comes from
  // its own texture.
  EXPECT_EQ(light->diffuse_map, textures.at("diff_env_map").image);
  EXPECT_EQ(light->specular_map, textures.at("room").image) << "the probe's own texture";
  EXPECT_FLOAT_EQ(light->intensity, visual.env_map_intensity);
}

// The lambda names the runs after their rows instead of by number, so a failure shows which case
// broke.
INSTANTIATE_TEST_SUITE_P(Maps, SpawnProbes,
                         testing::Values(ProbeCase{"with_the_diffuse_map", true, 1},
                                         ProbeCase{"without_it_none", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
