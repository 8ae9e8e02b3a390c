// The lighting shader against CPU references of its formulas, on a g-buffer the
// prepass writes from known materials and on SSGI and AO inputs written by the test: a
// plane over the left half of a 16×16 view seen straight down, lit by the ambient light
// alone; the right half has no material (pass id 0).
#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "app_framework/mesh/primitives.hpp"
#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/deferred/deferred_lighting.hpp"
#include "render_toolkit/ssao/settings.hpp"
#include "render_toolkit/ssgi/settings.hpp"
#include "support/lighting_scene.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"
#include "support/shader_harness.hpp"

namespace render_toolkit_test {

using app_framework_testing::GpuTest;
using namespace app_framework;
using namespace render_toolkit;
using deferred::DeferredLightingLayout;

class DeferredLightingShaderTest : public GpuTest {};

/// The plane's material.
struct PlaneMaterial {
  Eigen::Vector3f base;
  float perceptual_roughness = 0.6f, metallic = 0.0f, reflectance = 0.4f;
  bool unlit = false;
};

namespace {

constexpr float ambient = 0.5f;
/// The lit pixel (on the plane) and one without a material.
constexpr int lit_pixel = 7 * 16 + 7, empty_pixel = 7 * 16 + 8;

/// What the g-buffer keeps of a value: eight bits.
float unorm8(float x) { return std::round(x * 255.0f) / 255.0f; }

/// The framework's ambient lighting of the plane at the lit pixel with diffuse occlusion
/// `diffuse_occlusion` and specular occlusion `specular_occlusion`:
///   (c (1 − m) · d + (F0 · s + f90 · b) · o_s) · ambient, F0 = 0.16 r² (1 − m) + c m,
///   f90 = saturate(50 · ⅓ · ΣF0), (s, b) Karis's fit of the environment BRDF at n·v.
Eigen::Vector3f ambient_lit(const PlaneMaterial& m, float NoV, const Eigen::Vector3f& diffuse_occlusion,
                            float specular_occlusion) {
  const Eigen::Vector3f base = m.base.unaryExpr(&unorm8);
  const float pr = unorm8(m.perceptual_roughness), metallic = unorm8(m.metallic), r = unorm8(m.reflectance);
  const Eigen::Vector3f diffuse = base * (1.0f - metallic);
  const Eigen::Vector3f f0 = Eigen::Vector3f::Constant(0.16f * r * r * (1.0f - metallic)) + base * metallic;
  const Eigen::Vector4f c0(-1.0f, -0.0275f, -0.572f, 0.022f), c1(1.0f, 0.0425f, 1.04f, -0.04f);
  const Eigen::Vector4f rr = pr * c0 + c1;
  const float a004 = std::min(rr.x() * rr.x(), std::exp2(-9.28f * NoV)) * rr.x() + rr.y();
  const Eigen::Vector2f brdf = Eigen::Vector2f(-1.04f, 1.04f) * a004 + rr.tail<2>();
  const float f90 = std::clamp(f0.sum() * 50.0f * 0.33f, 0.0f, 1.0f);
  const Eigen::Vector3f specular = f0 * brdf.x() + Eigen::Vector3f::Constant(f90 * brdf.y());
  return (diffuse.cwiseProduct(diffuse_occlusion) + specular * specular_occlusion) * ambient;
}

/// max(x, ((x a + b) x + d) x) per channel, the multi-bounce fit.
Eigen::Vector3f multibounce(float x, const Eigen::Vector3f& base_color) {
  const Eigen::Vector3f c = base_color.unaryExpr(&unorm8);
  Eigen::Vector3f out;
  for (int i = 0; i < 3; ++i) {
    const float a = 2.0404f * c[i] - 0.3324f, b = -4.7951f * c[i] + 0.6417f, d = 2.7552f * c[i] + 0.6903f;
    out[i] = std::max(x, ((x * a + b) * x + d) * x);
  }
  return out;
}

/// saturate((n·v + a)^(2^(−16 α − 1)) − 1 + a), α = clamp(perceptual, 0.089, 1)².
float specular_occlusion(float NoV, float visibility, float perceptual_roughness) {
  const float p = std::clamp(unorm8(perceptual_roughness), 0.089f, 1.0f);
  return std::clamp(std::pow(NoV + visibility, std::exp2(-16.0f * p * p - 1.0f)) - 1.0f + visibility, 0.0f, 1.0f);
}

/// n·v at the lit pixel: the plane's normal is +Y and v points at the eye (0, 5, 0) from
/// (−1/16, 0, ±1/16).
float lit_pixel_n_dot_v() { return 5.0f / std::sqrt(25.0f + 2.0f / 256.0f); }

struct Effects {
  std::optional<Eigen::Vector4f> ssgi;  ///< the SSGI texture's value
  float intensity = 1.0f;
  std::optional<float> ao;  ///< the AO texture's value
  bool ssao_component = false;
};

struct Output {
  Eigen::Vector4f lit, empty;
  std::optional<Eigen::Vector4f> radiance_lit, radiance_empty;
};

/// Draws the scene with `material` and `effects` until the effect's pipeline drew, and
/// reads the view's colour (and radiance) back.
std::optional<Output> draw(app::App& app, const PlaneMaterial& material, const Effects& effects) {
  add_deferred_plugins(app, ambient);
  app.add_plugins(render::ExtractComponentPlugin<ssgi::ScreenSpaceGlobalIllumination>{});
  app.add_plugins(render::ExtractComponentPlugin<ssao::ScreenSpaceAmbientOcclusion>{});
  pbr::StandardMaterial standard = pbr::StandardMaterial::from_color({material.base.x(), material.base.y(), material.base.z(), 1});
  standard.perceptual_roughness = material.perceptual_roughness;
  standard.metallic = material.metallic;
  standard.reflectance = material.reflectance;
  standard.unlit = material.unlit;
  app_framework_testing::spawn_mesh(app, mesh::plane({0.5f, 1.5f}), standard, {-0.5f, 0.0f, 0.0f});
  const ecs::Entity camera = spawn_top_camera(app);
  ssgi::ScreenSpaceGlobalIllumination settings;
  settings.intensity = effects.intensity;
  if (effects.ssgi) app.world().insert(camera, settings);
  if (effects.ssao_component) app.world().insert(camera, ssao::ScreenSpaceAmbientOcclusion{});
  app.update();

  ecs::World& render = render::render_app(app).world();
  const ecs::Entity view = render_view(app, camera);
  render::RenderDevice& device = render::render_device(render);
  const auto constant = [&](const Eigen::Vector4f& value) { return input_texture(device, 16, Texels(256, value)); };
  const auto ao = constant(Eigen::Vector4f::Constant(effects.ao.value_or(1.0f)));
  std::shared_ptr<render::TextureView> radiance;
  const DeferredLightingLayout& layout = render.resource<DeferredLightingLayout>();
  if (effects.ssgi) {
    radiance = half_float_target(app, Eigen::Vector4f::Constant(-1.0f));
    auto buffer = render::Buffer::create(device, {"ssgi settings", 64, render::BufferUsage::Uniform | render::BufferUsage::CopyDst});
    render::write_buffer(device, buffer, 0, std::as_bytes(std::span(&settings, 1)));
    auto group = render::BindGroup::create(
        device, "resolve_bind_group", layout.resolve_layout,
        {{0, constant(*effects.ssgi)}, {1, ao}, {2, render::BufferBinding{buffer, 0, 64}}});
    render.insert(view, deferred::SsgiLightingInputs{group, 0, radiance});
  }
  if (effects.ssao_component) {
    // Beside SSGI the AO effect's own texture must not be read: it holds no occlusion there.
    const auto own = effects.ssgi ? constant(Eigen::Vector4f::Zero()) : ao;
    render.insert(view, deferred::SsaoLightingInput{render::BindGroup::create(device, "deferred_ssao_bind_group",
                                                                             layout.ssao_layout, {{0, own}})});
  }
  if (!update_until_lit(app, camera)) return std::nullopt;
  const auto color = read_rgba(app, *render.get<render::ViewTarget>(view)->main_texture_view());
  Output out{color[lit_pixel], color[empty_pixel], {}, {}};
  if (radiance) {
    const auto r = read_rgba(app, *radiance);
    out.radiance_lit = r[lit_pixel];
    out.radiance_empty = r[empty_pixel];
  }
  return out;
}

::testing::AssertionResult near(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected, float tolerance) {
  if ((actual - expected).cwiseAbs().maxCoeff() <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.transpose() << ") is not within " << tolerance << " of ("
                                       << expected.transpose() << ")";
}

}  // namespace

TEST_F(DeferredLightingShaderTest, WithoutEffectsTheAmbientLightIsOccludedByNothing) {
  auto& app = make_app();
  const PlaneMaterial material{{0.2f, 0.4f, 0.6f}};
  const auto out = draw(app, material, {});
  ASSERT_TRUE(out);
  EXPECT_TRUE(near(out->lit.head<3>(), ambient_lit(material, lit_pixel_n_dot_v(), Eigen::Vector3f::Ones(), 1.0f), 1e-3f));
  EXPECT_TRUE(near(out->empty.head<3>(), Eigen::Vector3f::Zero(), 0.0f)) << "another pass id: the clear colour";
}

TEST_F(DeferredLightingShaderTest, SsgiOnAnUnlitMaterialAddsTheRadianceTimesIntensity) {
  auto& app = make_app();
  PlaneMaterial material{{0.2f, 0.4f, 0.6f}};
  material.unlit = true;
  const Eigen::Vector4f g(0.1f, 0.05f, 0.3f, 0.5f);
  const auto out = draw(app, material, {g, 2.0f, 0.3f});
  ASSERT_TRUE(out);
  EXPECT_TRUE(near(out->lit.head<3>(), Eigen::Vector3f(0.2f, 0.4f, 0.6f) + 2.0f * g.head<3>(), 1e-3f));
  ASSERT_TRUE(out->radiance_lit);
  EXPECT_TRUE(near(out->radiance_lit->head<3>(), Eigen::Vector3f(0.2f, 0.4f, 0.6f) + g.head<3>(), 1e-3f))
      << "radiance: base + G, before the intensity";
  EXPECT_NEAR(out->radiance_lit->w(), 1.0f + g.w(), 1e-3f);
  EXPECT_EQ(*out->radiance_empty, Eigen::Vector4f::Zero()) << "another pass id keeps the cleared radiance";
  EXPECT_TRUE(near(out->empty.head<3>(), Eigen::Vector3f::Zero(), 0.0f));
}

struct SsgiOcclusionCase {
  const char* name;
  PlaneMaterial material;
  Eigen::Vector4f g;
  float intensity, ao;
  float visibility, reflection;  ///< the a and o the lighting should use
  bool with_ssao = false;        ///< the AO effect on too
};

void PrintTo(const SsgiOcclusionCase& c, std::ostream* os) { *os << c.name; }

class SsgiOcclusionTest : public GpuTest, public ::testing::WithParamInterface<SsgiOcclusionCase> {};

TEST_P(SsgiOcclusionTest, FollowsTheVisibilityAndTheReflectionCoverage) {
  const SsgiOcclusionCase& c = GetParam();
  const float NoV = lit_pixel_n_dot_v();
  auto& app = make_app();
  const auto out = draw(app, c.material, {c.g, c.intensity, c.ao, c.with_ssao});
  ASSERT_TRUE(out);
  const Eigen::Vector3f lit =
      ambient_lit(c.material, NoV, Eigen::Vector3f::Ones().cwiseMin(multibounce(c.visibility, c.material.base)),
                  specular_occlusion(NoV, c.visibility * c.reflection, c.material.perceptual_roughness));
  EXPECT_TRUE(near(out->lit.head<3>(), lit + c.intensity * c.g.head<3>(), 1e-3f));
  EXPECT_TRUE(near(out->radiance_lit->head<3>(), lit + c.g.head<3>(), 1e-3f)) << "radiance: the lit colour + G";
}

INSTANTIATE_TEST_SUITE_P(
    DeferredLightingShader, SsgiOcclusionTest,
    ::testing::Values(
        SsgiOcclusionCase{"Dielectric", {{0.6f, 0.4f, 0.2f}}, {0.0f, 0.0f, 0.0f, 0.6f}, 1.0f, 0.3f, 0.3f, 0.6f},
        SsgiOcclusionCase{"MetallicHalfHasVisibilityOne", {{0.6f, 0.4f, 0.2f}, 0.6f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.6f}, 1.0f,
                          0.3f, 1.0f, 0.6f},
        SsgiOcclusionCase{"IntensityZeroAddsNoRadianceAndIgnoresTheCoverage", {{0.6f, 0.4f, 0.2f}},
                          {0.2f, 0.1f, 0.05f, 0.25f}, 0.0f, 0.3f, 0.3f, 1.0f},
        SsgiOcclusionCase{"WithSsaoTooOnlyTheSsgiVisibilityCounts", {{0.6f, 0.4f, 0.2f}}, {0.1f, 0.1f, 0.1f, 0.6f}, 1.0f,
                          0.3f, 0.3f, 0.6f, true}),
    [](const ::testing::TestParamInfo<SsgiOcclusionCase>& info) { return std::string(info.param.name); });

TEST_F(DeferredLightingShaderTest, SsaoAloneOccludesDiffuseByMultiBounceAndSpecularByItsFormula) {
  auto& app = make_app();
  const PlaneMaterial material{{0.8f, 0.6f, 0.2f}, 0.4f};
  const float a = 0.4f, NoV = lit_pixel_n_dot_v();
  const auto out = draw(app, material, {std::nullopt, 1.0f, a, true});
  ASSERT_TRUE(out);
  const Eigen::Vector3f expected = ambient_lit(material, NoV, Eigen::Vector3f::Ones().cwiseMin(multibounce(a, material.base)),
                                               specular_occlusion(NoV, a, material.perceptual_roughness));
  EXPECT_TRUE(near(out->lit.head<3>(), expected, 1e-3f));
  EXPECT_FALSE(near(out->lit.head<3>(), ambient_lit(material, NoV, Eigen::Vector3f::Ones(), 1.0f), 1e-2f))
      << "the occlusion shows";
}

}  // namespace render_toolkit_test
