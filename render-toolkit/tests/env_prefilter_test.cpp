/*
 * Pins the per-mip numbers given to the prefilter's compute passes, then runs the plugin in an app
 * without a render app to see that a pending request is kept and flagged.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"

namespace render_toolkit::env_prefilter {
namespace {

TEST(EnvPrefilter, SpecularMipsRunFrom256AtRoughness0To16AtRoughness1WithEightByEightWorkgroups) {
  struct Case {
    std::uint32_t mip, size;
    float roughness;
    std::uint32_t workgroups;
  };
  const Case cases[] = {{0, 256, 0.0f, 32}, {1, 128, 0.25f, 16}, {2, 64, 0.5f, 8}, {3, 32, 0.75f, 4}, {4, 16, 1.0f, 2}};
  // Each mip halves the side and adds a quarter to the roughness. Mip 3 is 256 / 2³ = 32 texels
  // wide with roughness 3/4, and 32 / 8 gives 4 workgroups per axis.
  for (const Case& c : cases) {
    const SpecularUniforms u = specular_uniforms(3, c.mip);
    EXPECT_EQ(u.face_index, 3u);
    EXPECT_EQ(u.face_size, c.size) << "mip " << c.mip;
    EXPECT_EQ(u.roughness, c.roughness) << "mip " << c.mip;
    EXPECT_EQ(u.mip_level, c.mip);
    EXPECT_EQ(u.src_face_size, 256u);
    EXPECT_EQ(workgroups_per_axis(u.face_size), c.workgroups) << "mip " << c.mip;
  }
  EXPECT_EQ(workgroups_per_axis(diffuse_size), 2u);
  // 12 / 8 is 1.5 and rounds up; rounding down would leave the last 4 texels unwritten.
  EXPECT_EQ(workgroups_per_axis(12), 2u) << "a partial workgroup still runs";
  EXPECT_EQ(sizeof(SpecularUniforms), 32u);
  EXPECT_EQ(sizeof(FaceUniforms), 16u);
}

TEST(EnvPrefilter, WithoutARenderAppTheRequestStaysInTheMainWorld) {
  app_framework::app::App app;
  app.add_plugins(app_framework::asset::AssetPlugin{}).add_plugins(EnvPrefilterPlugin{});
  app.world().insert_resource(PendingEnvPrefilter{PendingEnvEntry{}});
  // Cleared first, so a flag found set afterwards can only have been set during the update.
  app.world().resource<EnvPrefilterModified>().flag.store(false);
  app.update();
  EXPECT_TRUE(app.world().resource<PendingEnvPrefilter>().entry.has_value());
  EXPECT_TRUE(app.world().resource<EnvPrefilterModified>().flag.load()) << "a pending entry sets the flag";
  EXPECT_FALSE(app.world().resource<EnvPrefilterSettings>().continuous);
}

}  // namespace
}  // namespace render_toolkit::env_prefilter
