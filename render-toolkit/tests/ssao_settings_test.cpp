/*
 * Covers the ambient occlusion settings as data: their defaults, the counts and debug text of each
 * level, conversion to and from reflected values, and registration in the type registry. Two
 * conversions are told apart. The strict one reports a failure to the caller, and the lenient one
 * keeps the default for whatever it cannot read.
 */
#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "app_framework/reflect/app_type_registry.hpp"
#include "app_framework/reflect/enum_conversion.hpp"
#include "app_framework/render/core_3d.hpp"
#include "render_toolkit/ssao/settings.hpp"

namespace render_toolkit_test {

namespace reflect = app_framework::reflect;
using namespace render_toolkit::ssao;
using reflect::DynamicEnum;
using reflect::DynamicStruct;
using Level = ScreenSpaceAmbientOcclusionQualityLevel;

TEST(SsaoSettings, DefaultsAndTheLevelsCounts) {
  const ScreenSpaceAmbientOcclusion ao;
  EXPECT_EQ(ao.quality_level, Level{Level::High{}});
  EXPECT_EQ(ao.radius, 0.7285f);
  EXPECT_EQ(ao.constant_object_thickness, 0.25f);
  struct Case {
    Level level;
    std::uint32_t slices, samples;
    const char* text;
  };
  const Case cases[] = {{{Level::Low{}}, 1, 2, "Low"},
                        {{Level::Medium{}}, 2, 2, "Medium"},
                        {{Level::High{}}, 3, 3, "High"},
                        {{Level::Ultra{}}, 9, 3, "Ultra"},
                        {{Level::Custom{5, 4}}, 5, 4, "Custom { slice_count: 5, samples_per_slice_side: 4 }"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.level.slice_count(), c.slices);
    EXPECT_EQ(c.level.samples_per_slice_side(), c.samples);
    EXPECT_EQ(c.level.debug_text(), c.text);
  }
}

TEST(SsaoSettings, FromAReflectedValue) {
  // Fields absent from the struct keep their defaults even in the strict conversion. What makes it
  // fail is a value that is no struct at all, as with the string below.
  const auto without_level = reflect::try_from_dynamic<ScreenSpaceAmbientOcclusion>({DynamicStruct{{{"radius", {1.5}}}}});
  ASSERT_TRUE(without_level);
  EXPECT_EQ(without_level->quality_level, Level{Level::High{}});
  EXPECT_EQ(without_level->radius, 1.5f);
  EXPECT_EQ(without_level->constant_object_thickness, 0.25f);
  EXPECT_FALSE(reflect::try_from_dynamic<ScreenSpaceAmbientOcclusion>({std::string("High")})) << "not a struct";
  // The lenient conversion works field by field: the text given for `radius` is dropped and its
  // default stays, while the valid level next to it is still taken over.
  const auto mistyped = reflect::from_dynamic<ScreenSpaceAmbientOcclusion>(
      {DynamicStruct{{{"radius", {std::string("wide")}}, {"quality_level", {DynamicEnum{"Low", {}}}}}}});
  EXPECT_EQ(mistyped.radius, 0.7285f);
  EXPECT_EQ(mistyped.quality_level, Level{Level::Low{}});

  ScreenSpaceAmbientOcclusion custom;
  // Custom is the level that carries data. The counts 6 and 2 differ from each other and from the
  // defaults, so a swapped or lost field would be seen after the round trip.
  custom.quality_level = {Level::Custom{6, 2}};
  const auto back = reflect::from_dynamic<ScreenSpaceAmbientOcclusion>(reflect::to_dynamic(custom));
  EXPECT_EQ(back.quality_level, (Level{Level::Custom{6, 2}})) << "both fields of Custom read back";
  EXPECT_EQ(reflect::enum_from_dynamic<Level>(reflect::to_dynamic(custom.quality_level)), custom.quality_level);
}

TEST(SsaoSettings, AnUnknownLevelIsAnErrorNamingTypePathAndVariant) {
  // The strict enum conversion returns an error that carries the full type path. The lenient one,
  // given the same input at the end of the test, falls back to High.
  const auto result = reflect::enum_from_dynamic<Level>({DynamicEnum{"Extreme", {}}});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "variant `Extreme` does not exist on enum `render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel`");
  EXPECT_EQ(reflect::from_dynamic<Level>({DynamicEnum{"Extreme", {}}}), Level{Level::High{}}) << "the default stays";
}

TEST(SsaoSettings, BothTypesAreRegisteredAtLoadAndTheComponentAddsThePrepassMarkers) {
  app_framework::ecs::World world;
  // Nothing in this test registers the types by hand; they must be present once the registry is
  // set up. `read` stays in scope while `ao`, which was looked up through it, is in use.
  const auto read = reflect::init_type_registry(world).read();
  const auto* ao = read.registry.get_by_path("render_toolkit::ssao::ScreenSpaceAmbientOcclusion");
  ASSERT_NE(ao, nullptr);
  ASSERT_NE(read.registry.get_by_path("render_toolkit::ssao::ScreenSpaceAmbientOcclusionQualityLevel"), nullptr);
  ASSERT_TRUE(ao->insert_component);
  const auto camera = world.spawn();
  // Inserts the component from a reflected value, as a caller that knows the type by its path
  // would. The test never adds the two prepass markers checked below, so they must come along with
  // the component.
  ao->insert_component(world, camera, {DynamicStruct{{{"quality_level", {DynamicEnum{"Ultra", {}}}}}}});
  EXPECT_EQ(world.get<ScreenSpaceAmbientOcclusion>(camera)->quality_level, Level{Level::Ultra{}});
  EXPECT_TRUE(world.has<app_framework::render::DepthPrepass>(camera));
  EXPECT_TRUE(world.has<app_framework::render::NormalPrepass>(camera));
}

}  // namespace render_toolkit_test
