/*
 * Pins down the global illumination settings as seen by the GPU and by reflection. It checks
 * defaults, byte layout, the resolution enum and its fallback, the rules that raise the resolution
 * scale, and what registration and insertion do. The layout numbers matter most when a field is
 * added, because shader code reads the same bytes.
 */
#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "app_framework/reflect/enum_conversion.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/ssgi/settings.hpp"

namespace render_toolkit_test {

namespace reflect = app_framework::reflect;
using namespace render_toolkit::ssgi;
using reflect::DynamicEnum;
using reflect::DynamicStruct;
using reflect::DynamicValue;
using Resolution = ScreenSpaceGlobalIlluminationResolution;

TEST(SsgiSettings, DefaultsAndTheGpuRecordsLayout) {
  const ScreenSpaceGlobalIllumination s;
  EXPECT_EQ(s.resolution_scale, 2u);
  EXPECT_EQ(s.num_ray, 2u);
  EXPECT_EQ(s.num_step, 8u);
  EXPECT_EQ(s.thickness, 0.25f);
  EXPECT_EQ(s.intensity, 1.0f);
  EXPECT_EQ(s.gi_denoise_offset, 3u);
  EXPECT_EQ(s.r_num_step, 32u);
  EXPECT_EQ(s.r_denoise_offset, 3u);
  EXPECT_EQ(s.target, (std::array<float, 4>{}));
  EXPECT_EQ(s.viewport, (std::array<float, 4>{}));
  // Eight scalars of 4 bytes fill the first 32 bytes, and two arrays of four floats follow at 32
  // and 48, which makes 64. Both arrays thus start on a multiple of 16, as a four-component vector
  // in a uniform buffer requires. A new scalar placed before them would shift both.
  EXPECT_EQ(sizeof(ScreenSpaceGlobalIllumination), 64u);
  EXPECT_EQ(offsetof(ScreenSpaceGlobalIllumination, target), 32u) << "target_size";
  EXPECT_EQ(offsetof(ScreenSpaceGlobalIllumination, viewport), 48u) << "viewport_size";
  EXPECT_EQ(sizeof(SampleData), 24u);
  EXPECT_EQ(SampleData{}, (SampleData{0, 0, {0, 0}, {0, 0}}));
  EXPECT_EQ(sizeof(DenoiseParams), 12u);
  // The record itself is 12 bytes, but its binding is rounded up to 16, so the two sizes must not
  // be used interchangeably.
  EXPECT_EQ(denoise_params_binding_size, 16u);
  EXPECT_EQ(DenoiseParams{}, (DenoiseParams{{0, 0}, 0}));
}

TEST(SsgiSettings, TheResolutionsValueIsItsDivisorAndItsIndexTheTrailingZeros) {
  const std::pair<Resolution, std::uint32_t> cases[] = {
      {Resolution::Full, 0}, {Resolution::Half, 1}, {Resolution::Quarter, 2}, {Resolution::Eighth, 3}};
  // The enum's value and its index are different numbers: Quarter has the value 4 and the index 2.
  // Casting where an index is wanted would give the wrong variant.
  for (const auto& [resolution, index] : cases) EXPECT_EQ(variant_index(resolution), index);
  EXPECT_EQ(static_cast<int>(Resolution::Quarter), 4);
  EXPECT_EQ(reflect::default_of<Resolution>(), Resolution::Half);
  EXPECT_EQ(reflect::from_dynamic<Resolution>({DynamicEnum{"Quarter", {}}}), Resolution::Quarter);
  // An unknown name is not an error in this conversion; the enum's default, Half, is returned.
  EXPECT_EQ(reflect::from_dynamic<Resolution>({DynamicEnum{"Sixteenth", {}}}), Resolution::Half);
}

TEST(SsgiSettings, AnUnknownResolutionIsAnErrorNamingTypePathAndVariant) {
  const auto result = reflect::enum_from_dynamic<Resolution>({DynamicEnum{"Sixteenth", {}}});
  ASSERT_FALSE(result.has_value());
  // Besides the text, the error carries a kind, so a caller can tell a missing variant from other
  // failures without parsing the message.
  EXPECT_EQ(result.error().kind, reflect::EnumConversionError::Kind::MissingVariant);
  EXPECT_EQ(result.error().message(),
            "variant `Sixteenth` does not exist on enum `render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution`");
  EXPECT_EQ(reflect::enum_from_dynamic<Resolution>({DynamicEnum{"Eighth", {}}}), Resolution::Eighth);
}

TEST(SsgiSettings, EffectiveResolutionScale) {
  struct Case {
    std::uint64_t pixels;
    std::uint32_t requested, expected;
  };
  // The result is the larger of the snapped request and a minimum that grows with the pixel count.
  // At 3840 × 2160 a request for 2 is raised to 4, while at 2560 × 1440 a request for 8 stays 8.
  // At 1920 × 1080 full resolution is still allowed, but 1920 × 1200 already needs 2.
  const Case cases[] = {
      {3840ull * 2160, 2, 4}, {1920ull * 1080, 1, 1}, {1920ull * 1200, 1, 2},     {2560ull * 1440, 8, 8},
      {7680ull * 4320 + 1, 1, 8}, {640ull * 480, 0, 1}, {640ull * 480, 3, 4}, {640ull * 480, 5, 8},
      {2560ull * 1440, 1, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(effective_resolution_scale(c.pixels, c.requested), c.expected) << c.pixels << " pixels, " << c.requested;
  // Snapping goes up to the next power of two, so 3 gives 4 and 5 gives 8. It stops at 8, and 0
  // counts as 1.
  const std::pair<std::uint32_t, std::uint32_t> snapped[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {100, 8}};
  for (const auto& [requested, expected] : snapped) EXPECT_EQ(snap_resolution_scale(requested), expected) << requested;
}

TEST(SsgiSettings, AReflectedValueWithOnlyThicknessDefaultsTheRest) {
  const auto s = reflect::from_dynamic<ScreenSpaceGlobalIllumination>({DynamicStruct{{{"thickness", {0.5}}}}});
  ScreenSpaceGlobalIllumination expected;
  expected.thickness = 0.5f;
  EXPECT_EQ(s, expected);
  ScreenSpaceGlobalIllumination changed;
  changed.num_ray = 7;
  // 1/640 has no exact float form, so the strict equality below also shows that the round trip
  // through the reflected value loses no precision.
  changed.target = {640, 480, 1.0f / 640, 1.0f / 480};
  EXPECT_EQ(reflect::from_dynamic<ScreenSpaceGlobalIllumination>(reflect::to_dynamic(changed)), changed);
}

TEST(SsgiSettings, AllFourTypesAreRegisteredAtLoadWithTheirPaths) {
  app_framework::ecs::World world;
  const auto read = reflect::init_type_registry(world).read();
  for (const char* path : {"render_toolkit::ssgi::ScreenSpaceGlobalIllumination",
                           "render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution",
                           "render_toolkit::ssgi::SampleData", "render_toolkit::ssgi::DenoiseParams"}) {
    const reflect::TypeRegistration* registration = read.registry.get_by_path(path);
    ASSERT_NE(registration, nullptr) << path;
    // The module path is stored separately from the full path used for the lookup, and is the same
    // for all four types.
    EXPECT_EQ(registration->module_path, "render_toolkit::ssgi");
  }
  const auto* settings = read.registry.get_by_path("render_toolkit::ssgi::ScreenSpaceGlobalIllumination");
  ASSERT_TRUE(settings->insert_component);
  const auto camera = world.spawn();
  settings->insert_component(world, camera, {DynamicStruct{{{"intensity", {2.0}}}}});
  EXPECT_EQ(world.get<ScreenSpaceGlobalIllumination>(camera)->intensity, 2.0f);
  // The registered default is itself a reflected value, and it names the variant as text rather
  // than giving its number.
  EXPECT_EQ(read.registry.get_by_path("render_toolkit::ssgi::ScreenSpaceGlobalIlluminationResolution")
                ->default_value()
                .as<DynamicEnum>()
                ->variant,
            "Half");
}

TEST(SsgiSettings, InsertingTheSettingsAddsTheDepthAndNormalPrepassMarkers) {
  app_framework::ecs::World world;
  const auto camera = world.spawn();
  // A plain typed insert, with no reflection involved, must bring the markers too. They are
  // therefore tied to the component and not to the registry's way of inserting it.
  world.insert(camera, ScreenSpaceGlobalIllumination{});
  EXPECT_TRUE(world.has<app_framework::render::DepthPrepass>(camera));
  EXPECT_TRUE(world.has<app_framework::render::NormalPrepass>(camera));
}

}  // namespace render_toolkit_test
