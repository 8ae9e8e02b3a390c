/*
 * Checks the rendering building blocks that can be computed without a graphics device: pipeline
 * keys, material uniforms, packed lights, fog, normal packing, draw phases and exposure. The tests
 * build plain values, call the function or container under test, and compare with results worked
 * out by hand. Keys tie several of them together, since materials contribute bits to a key and
 * pipelines are cached by key.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/pbr/gbuffer.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/mesh_pipeline_key.hpp"
#include "app_framework/pbr/pipelines_per_key.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/core_3d.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace app_framework;
using pbr::MeshPipelineKey;

TEST(MeshPipelineKey, FieldsRoundTripWithoutDisturbingEachOtherAndUnknownFormatsFault) {
  for (const render::TextureFormat format : pbr::mesh_pipeline_view_formats())
    for (const std::uint32_t samples : {1u, 2u, 4u, 8u}) {
      // The other fields are filled in as well, so that two fields sharing a bit would spoil at
      // least one of the values read back. The loops repeat this for each supported format with
      // each sample count.
      const MeshPipelineKey key = MeshPipelineKey::from_view_format(format) | MeshPipelineKey::from_msaa_samples(samples) |
                                  MeshPipelineKey::from_blend_mode(pbr::BlendModeKey::Multiply) |
                                  MeshPipelineKey::from_tonemap_method(pbr::TonemapMethodKey::AcesFitted) |
                                  MeshPipelineKey::from_shadow_filter(pbr::ShadowFilterMethodKey::Temporal) |
                                  MeshPipelineKey::HDR | MeshPipelineKey::DEFERRED_LIGHTING_PASS;
      EXPECT_EQ(key.view_format(), format);
      EXPECT_EQ(key.msaa_samples(), samples);
      EXPECT_EQ(key.blend_mode(), pbr::BlendModeKey::Multiply);
      EXPECT_EQ(key.tonemap_method(), pbr::TonemapMethodKey::AcesFitted);
      EXPECT_EQ(key.shadow_filter(), pbr::ShadowFilterMethodKey::Temporal);
      EXPECT_TRUE(key.has(MeshPipelineKey::HDR | MeshPipelineKey::DEFERRED_LIGHTING_PASS));
      // A flag that was never set must read as clear, which would fail if a neighbouring field
      // spilled into it.
      EXPECT_FALSE(key.has(MeshPipelineKey::DEPTH_PREPASS));
    }
  try {
    // A depth format is not among the view formats. The fault must come at once, as a key holding
    // a wrong format would pick the wrong pipeline later.
    MeshPipelineKey::from_view_format(render::TextureFormat::Depth32Float);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Texture format is not supported by the pipeline");
  }
  // Three is not one of the sample counts a key can express, so it faults instead of being
  // rounded.
  EXPECT_THROW(MeshPipelineKey::from_msaa_samples(3), tarven_utils::Fault);
}

TEST(StandardMaterial, AlphaModesGiveTheirBlendKeysAndTheUniformCarriesTheFields) {
  using pbr::AlphaMode;
  struct Case {
    AlphaMode mode;
    pbr::BlendModeKey blend;
    bool discards, blended;
  };
  // Mask is the mixed case: it drops fragments but does not blend, so it shares the opaque blend
  // key and differs from it by the discard flag alone.
  for (const Case& c : std::vector<Case>{{AlphaMode::opaque(), pbr::BlendModeKey::Opaque, false, false},
                                         {AlphaMode::mask(0.3f), pbr::BlendModeKey::Opaque, true, false},
                                         {AlphaMode::blend(), pbr::BlendModeKey::Alpha, false, true},
                                         {AlphaMode::premultiplied(), pbr::BlendModeKey::PremultipliedAlpha, false, true},
                                         {AlphaMode::add(), pbr::BlendModeKey::Additive, false, true},
                                         {AlphaMode::multiply(), pbr::BlendModeKey::Multiply, false, true}}) {
    const MeshPipelineKey key = pbr::alpha_mode_pipeline_key(c.mode);
    EXPECT_EQ(key.blend_mode(), c.blend);
    EXPECT_EQ(key.has(MeshPipelineKey::MAY_DISCARD), c.discards);
    EXPECT_EQ(c.mode.blended(), c.blended);
  }
  pbr::StandardMaterial m = pbr::StandardMaterial::from_color({0.1f, 0.2f, 0.3f, 0.5f});
  EXPECT_EQ(m.alpha_mode, AlphaMode::blend()) << "a translucent colour blends";
  m.alpha_mode = AlphaMode::mask(0.25f);
  m.unlit = true;
  m.double_sided = true;
  // Filled row by row, this maps (u, v) to (2u + 0.5, 3v + 0.25). The uniform stores each row of
  // three in four floats, with a zero as padding.
  m.uv_transform << 2, 0, 0.5f, 0, 3, 0.25f;
  const pbr::StandardMaterialUniform u = pbr::standard_material_uniform(m);
  EXPECT_EQ(u.base_color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f}));
  // The last entry is the mask's cutoff of 0.25, taken from the alpha mode.
  EXPECT_EQ(u.surface, (std::array<float, 4>{0.5f, 0.0f, 0.5f, 0.25f}));
  EXPECT_EQ(u.uv_row0, (std::array<float, 4>{2, 0, 0.5f, 0}));
  EXPECT_EQ(u.uv_row1, (std::array<float, 4>{0, 3, 0.25f, 0}));
  // Fog is on although the test never sets it: it is the material's default.
  EXPECT_EQ(u.modes[0], pbr::StandardMaterialUniform::UNLIT | pbr::StandardMaterialUniform::DOUBLE_SIDED |
                            pbr::StandardMaterialUniform::FOG_ENABLED);
  EXPECT_EQ(u.modes[1], static_cast<std::uint32_t>(AlphaMode::Kind::Mask));
  EXPECT_FALSE(pbr::standard_material_pipeline_settings(m).cull_mode) << "a double-sided material is never culled";
}

TEST(Lights, PackingKeepsTheCameraLayersLightsWithTheirUnitsAndSpotCones) {
  std::vector<pbr::ExtractedLight> lights;
  pbr::DirectionalLight sun;
  sun.illuminance = 100.0f;
  sun.color = {1.0f, 0.5f, 0.25f, 1.0f};
  Eigen::Affine3f tilted = Eigen::Affine3f::Identity();
  tilted.rotate(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));  // +Z → −Y
  // A directional light shines from its local +Z. The rotation carries that axis to −Y, so the
  // packed direction to the light must have −1 as its second entry.
  lights.push_back({sun, tilted, render::RenderLayers()});
  // The camera below is on the default layers, so this light shares none with it.
  lights.push_back({pbr::DirectionalLight{}, Eigen::Affine3f::Identity(), render::RenderLayers::layer(3)});
  pbr::SpotLight spot;
  spot.intensity = 4.0f * std::numbers::pi_v<float>;
  spot.range = 2.0f;
  spot.inner_angle = 0.0f;
  spot.outer_angle = std::numbers::pi_v<float> / 3;
  lights.push_back({spot, Eigen::Affine3f(Eigen::Translation3f(1, 2, 3)), render::RenderLayers()});
  const pbr::GpuLights packed = pbr::pack_lights(lights, render::RenderLayers(), pbr::AmbientLight{{1, 1, 1, 1}, 5.0f});
  EXPECT_EQ(packed.counts[0], 1u) << "the layer-3 light is left out";
  EXPECT_EQ(packed.counts[1], 1u);
  // Illuminance is multiplied into the colour channels, 100 × (1, 0.5, 0.25), and alpha is left
  // alone.
  EXPECT_EQ(packed.directional[0].color, (std::array<float, 4>{100.0f, 50.0f, 25.0f, 1.0f}));
  EXPECT_NEAR(packed.directional[0].direction_to_light[1], -1.0f, 1e-6f);
  // Spot lights share the array and the count of point lights, with the cone held in extra fields.
  const pbr::GpuPointLight& p = packed.point[0];
  EXPECT_NEAR(p.color_inverse_square_range[0], 1.0f, 1e-6f) << "4π lumens are 1 candela";
  // The range of 2 is stored as 1 / 2², ready to be multiplied by a squared distance.
  EXPECT_EQ(p.color_inverse_square_range[3], 0.25f);
  EXPECT_EQ(p.position_radius, (std::array<float, 4>{1, 2, 3, 0}));
  EXPECT_EQ(p.spot_direction, (std::array<float, 4>{0, 0, -1, 0})) << "spots shine along −Z";
  // scale = 1 / (cos 0 − cos 60°) = 2, offset = −cos 60° · 2 = −1.
  EXPECT_NEAR(p.spot_scale_offset[0], 2.0f, 1e-5f);
  // The cone factor is cos · 2 − 1: it is 1 at the inner angle of 0 and falls to 0 at the outer
  // angle of 60°.
  EXPECT_NEAR(p.spot_scale_offset[1], -1.0f, 1e-5f);
  EXPECT_EQ(packed.ambient_color, (std::array<float, 4>{5, 5, 5, 1}));

  // More lights than the array can hold: the count must stop at the limit, or later lights would
  // be written past its end.
  std::vector<pbr::ExtractedLight> many(70, {pbr::PointLight{}, Eigen::Affine3f::Identity(), render::RenderLayers()});
  EXPECT_EQ(pbr::pack_lights(many, render::RenderLayers(), {}).counts[1], pbr::max_point_lights);
}

TEST(Fog, FalloffsFollowTheirFormulas) {
  EXPECT_EQ(pbr::fog_factor(pbr::FogLinear{2, 6}, 1), 0.0f);
  // Between start and end the factor grows evenly: (3 − 2) / (6 − 2) = 0.25. Nearer than the start
  // it is held at 0, beyond the end at 1.
  EXPECT_EQ(pbr::fog_factor(pbr::FogLinear{2, 6}, 3), 0.25f);
  EXPECT_EQ(pbr::fog_factor(pbr::FogLinear{2, 6}, 9), 1.0f);
  EXPECT_NEAR(pbr::fog_factor(pbr::FogExponential{0.5f}, 2), 1 - std::exp(-1.0f), 1e-7f);
  // The product of density and distance is squared before the exponential: (0.5 · 4)² = 4.
  EXPECT_NEAR(pbr::fog_factor(pbr::FogExponentialSquared{0.5f}, 4), 1 - std::exp(-4.0f), 1e-7f);
}

TEST(GBuffer, NormalsSurviveThe24BitOctahedralPackingAndTheAxesAreExact) {
  const std::vector<Eigen::Vector3f> axes{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}};
  for (const Eigen::Vector3f& axis : axes)
    EXPECT_LT((pbr::unpack_24bit_normal(pbr::pack_24bit_normal(axis)) - axis).norm(), 1e-6f) << axis.transpose();
  float worst = 0;
  // Spreads 500 unit vectors over the sphere: z steps evenly from −1 to 1 while the angle keeps
  // turning. Because z never leaves that range, the square root below stays real.
  for (int i = 0; i < 500; ++i) {
    const float z = -1.0f + 2.0f * static_cast<float>(i) / 499.0f, phi = 2.39996f * static_cast<float>(i);
    const float r = std::sqrt(1 - z * z);
    const Eigen::Vector3f n(r * std::cos(phi), r * std::sin(phi), z);
    worst = std::max(worst, (pbr::unpack_24bit_normal(pbr::pack_24bit_normal(n)) - n).norm());
  }
  // General directions lose some precision to rounding, so their bound is much wider than the one
  // for the axes.
  EXPECT_LT(worst, 1.5e-3f);
  // RGB9E5: (0.25, 0.5, 0) as mantissas 128, 256, 0 with exponent 15 (scale 2⁻⁹).
  EXPECT_EQ(pbr::unpack_rgb9e5(128u | (256u << 9) | (15u << 27)), Eigen::Vector3f(0.25f, 0.5f, 0.0f));
}

TEST(Phases, BinnedItemsComeInKeyOrderAndSortedOnesBackToFront) {
  using render::BinnedBatchSetKey;
  render::BinnedRenderPhase<render::Opaque3d> phase;
  const ecs::Entity a{1, 0}, b{2, 0}, c{3, 0};
  const asset::AssetId<mesh::Mesh> m1{{1, 0}, {}}, m2{{2, 0}, {}};
  // Added in the reverse of the expected order, so the result can only come from the keys. Both b
  // and c have the same batch set key, hence two sets for three items.
  phase.add(BinnedBatchSetKey{2, 0, 7}, {m1}, a);
  phase.add(BinnedBatchSetKey{1, 0, 7}, {m2}, b);
  phase.add(BinnedBatchSetKey{1, 0, 7}, {m1}, c);
  std::vector<ecs::Entity> order;
  phase.for_each([&](const render::BinnedPhaseItem<render::Opaque3d>& item) { order.push_back(item.entity); });
  EXPECT_EQ(order, (std::vector<ecs::Entity>{c, b, a})) << "pipeline 1 first, then by mesh";
  EXPECT_EQ(phase.batch_set_count(), 2u);
  EXPECT_TRUE(phase.contains(b));

  render::SortedRenderPhase<render::Transparent3d> transparent;
  transparent.add({a, -2.0f});
  transparent.add({b, -9.0f});
  transparent.add({c, -2.0f});
  // Sorting runs from the most negative value up, so −9 comes before −2. It must also be stable: a
  // and c tie at −2, and a changing order between frames would make blended surfaces flicker.
  transparent.sort();
  ASSERT_EQ(transparent.item_count(), 3u);
  EXPECT_EQ(transparent.items()[0].entity, b) << "the farthest first";
  EXPECT_EQ(transparent.items()[1].entity, a) << "ties keep their order";

  render::DrawFunctions<render::Opaque3d, int> functions;
  const auto id = functions.add("draw_material_mesh", {});
  EXPECT_EQ(functions.id("draw_material_mesh"), id);
  EXPECT_THROW(functions.id("missing"), tarven_utils::Fault);
  // One function is registered, so an index of 5 is out of range and faults, as an unknown name
  // does.
  EXPECT_THROW(functions.get(5), tarven_utils::Fault);
}

TEST(DirtySpecializations, AWipedViewSpecialisesAllVisibleMeshesOthersOnlyTheChangedAndPendingOnes) {
  pbr::DirtySpecializations dirty;
  const ecs::Entity view{10, 0}, other{11, 0}, a{1, 0}, b{2, 0}, c{3, 0};
  dirty.changed_renderables = {b};
  dirty.changed_views = {view};
  const std::vector<ecs::Entity> visible{a, b, c};
  // A changed view needs all its visible meshes again, while the other view picks up just the mesh
  // that changed.
  EXPECT_EQ(dirty.iter_to_specialize(view, visible), visible);
  EXPECT_EQ(dirty.iter_to_specialize(other, visible), std::vector<ecs::Entity>{b});
  pbr::PendingMeshMaterialQueues pending;
  pending.pending[other] = {c};
  // Clearing first removes b, so what the other view gets afterwards can come only from the
  // pending queue. Promotion hands c over and empties the queue, so it is not queued twice.
  dirty.clear();
  pending.promote_to_dirty(dirty);
  EXPECT_TRUE(pending.pending.empty());
  EXPECT_EQ(dirty.iter_to_specialize(other, visible), std::vector<ecs::Entity>{c});

  pbr::SpecializedPipelines<int> pipelines;
  int queued = 0;
  // Each call hands out the next id, so a repeated id shows that the callback was not called.
  const auto queue = [&](const int&) { return static_cast<render::CachedPipelineId>(queued++); };
  EXPECT_EQ(pipelines.specialize(4, queue), 0u);
  EXPECT_EQ(pipelines.specialize(5, queue), 1u);
  // Key 4 was seen before, so its id 0 comes from the cache and the count stays at two.
  EXPECT_EQ(pipelines.specialize(4, queue), 0u);
  EXPECT_EQ(pipelines.specialization_count(), 2u);
}

TEST(Exposure, TheMultiplierFollowsEv100) {
  // The formula is 1 / (2^EV100 · 1.2). At EV100 = 0 that is about 0.833, and each further stop
  // halves it.
  EXPECT_NEAR(render::Exposure{0.0f}.exposure(), 1.0f / 1.2f, 1e-7f);
  EXPECT_NEAR(render::Exposure{9.7f}.exposure(), 1.0f / (std::exp2(9.7f) * 1.2f), 1e-9f);
  // Building from a multiplier inverts the formula, so 1 must come back as 1.
  EXPECT_NEAR(render::Exposure::from_multiplier(1.0f).exposure(), 1.0f, 1e-6f);
}

TEST(StandardMaterial, AFlippedNormalMapSetsItsUniformFlag) {
  pbr::StandardMaterial m;
  // The flag is masked out because other bits, such as fog, may already be set in the same word.
  EXPECT_EQ(pbr::standard_material_uniform(m).modes[0] & pbr::StandardMaterialUniform::FLIP_NORMAL_MAP_Y, 0u);
  m.flip_normal_map_y = true;
  EXPECT_NE(pbr::standard_material_uniform(m).modes[0] & pbr::StandardMaterialUniform::FLIP_NORMAL_MAP_Y, 0u);
}

}  // namespace
