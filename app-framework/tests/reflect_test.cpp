/*
 * Converts C++ values to dynamic values and back, and looks up types in a registry. The test types
 * list their fields or variants by name, and the conversions follow these lists. Where data does
 * not fit, from_dynamic keeps defaults, try_from_dynamic gives an empty result and
 * enum_from_dynamic gives an error with a message. A registry is filled by hand in a test or from
 * the list of types registered at load, and a world holds one that its copies share.
 */
#include <string>
#include <optional>
#include <tuple>
#include <variant>

#include <gtest/gtest.h>

#include "app_framework/reflect/app_type_registry.hpp"
#include "app_framework/reflect/enum_conversion.hpp"
#include "app_framework/reflect/type_registry.hpp"

namespace app_framework_test {

namespace reflect = app_framework::reflect;
using reflect::DynamicEnum;
using reflect::DynamicStruct;
using reflect::DynamicTuple;
using reflect::DynamicValue;

// Declares no default for reflection, so an unknown name read on its own gives None, the first
// variant; inside Bloom the member's own default, Aces, stays.
enum class Tonemap { None, Aces, Agx };
/// An enum whose values are not its indices and whose default is not the first.
enum class Scale : std::uint8_t { One = 1, Two = 2, Four = 4 };

// The defaults differ from zero and empty, so a test can tell a kept default from a zeroed field.
struct Bloom {
  float intensity = 0.15f;
  int passes = 4;
  bool enabled = true;
  std::string label = "bloom";
  Tonemap tonemap = Tonemap::Aces;
  std::tuple<int, float> range{1, 2.5f};
  // The names given here are the keys looked up in a DynamicStruct, so renaming one changes which
  // data fits.
  static constexpr auto fields() {
    return std::make_tuple(reflect::field("intensity", &Bloom::intensity), reflect::field("passes", &Bloom::passes),
                           reflect::field("enabled", &Bloom::enabled), reflect::field("label", &Bloom::label),
                           reflect::field("tonemap", &Bloom::tonemap), reflect::field("range", &Bloom::range));
  }
};

struct Camera {
  Bloom bloom;
  std::uint8_t order = 0;
  static constexpr auto fields() {
    return std::make_tuple(reflect::field("bloom", &Camera::bloom), reflect::field("order", &Camera::order));
  }
};

/// An enum whose variants carry data: none, an entity by position, named fields.
struct Target {
  // Comes first in the variant below, so a default Target holds it.
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  // Hides ecs::Entity inside Target, hence the full name for the member. The field name "0" is its
  // position; converted data holds it as a tuple item.
  struct Entity {
    app_framework::ecs::Entity entity;
    bool operator==(const Entity&) const = default;
    static constexpr auto fields() { return std::make_tuple(reflect::field("0", &Entity::entity)); }
  };
  struct Slot {
    std::size_t index = 0;
    std::optional<app_framework::ecs::Entity> resolved;
    bool operator==(const Slot&) const = default;
    static constexpr auto fields() {
      return std::make_tuple(reflect::field("index", &Slot::index), reflect::field("resolved", &Slot::resolved));
    }
  };
  std::variant<Nothing, Entity, Slot> value;
  // Compares the alternative as well as its data, which the round-trip test relies on.
  bool operator==(const Target&) const = default;
  static constexpr auto variants() {
    return std::make_tuple(reflect::unit_variant<Nothing>("Nothing"), reflect::tuple_variant<Entity>("Entity"),
                           reflect::struct_variant<Slot>("Slot"));
  }
};

// No test registers this type by hand, so finding it proves that the load-time list was read.
struct Loaded {
  int value = 7;
  static constexpr auto fields() { return std::make_tuple(reflect::field("value", &Loaded::value)); }
};

}  // namespace app_framework_test

template <>
struct app_framework::reflect::EnumVariants<app_framework_test::Tonemap> {
  using T = app_framework_test::Tonemap;
  // Ties each name to its value; conversion goes by the name and not by the number.
  static constexpr std::array<std::pair<std::string_view, T>, 3> variants{
      {{"None", T::None}, {"Aces", T::Aces}, {"Agx", T::Agx}}};
};
template <>
struct app_framework::reflect::EnumVariants<app_framework_test::Scale> {
  using T = app_framework_test::Scale;
  static constexpr std::array<std::pair<std::string_view, T>, 3> variants{{{"One", T::One}, {"Two", T::Two}, {"Four", T::Four}}};
  // The fallback for an unknown name. Zero is no variant of this enum and One is the first, so
  // getting Two shows that this line was used.
  static constexpr T default_value = T::Two;
};
// The registered path need not match the C++ namespace: post is part of the string alone, and
// error messages show it.
TARVEN_TYPE_NAME(app_framework_test::Scale, "app_framework_test::post::Scale");
TARVEN_TYPE_NAME(app_framework_test::Target, "app_framework_test::Target");
TARVEN_TYPE_NAME(app_framework_test::Bloom, "app_framework_test::post::Bloom");
TARVEN_TYPE_NAME(app_framework_test::Camera, "app_framework_test::Camera");
TARVEN_TYPE_NAME(app_framework_test::Loaded, "app_framework_test::Loaded");

APP_FRAMEWORK_REFLECT_AT_LOAD(app_framework_test::Loaded, register_type);

namespace app_framework_test {

DynamicValue text(const char* s) { return {std::string(s)}; }

TEST(Reflect, AStructCarryingOneFieldKeepsTheOtherDefaults) {
  const Bloom bloom = reflect::from_dynamic<Bloom>({DynamicStruct{{{"passes", {std::int64_t{8}}}}}});
  EXPECT_EQ(bloom.passes, 8);
  EXPECT_EQ(bloom.intensity, 0.15f);
  EXPECT_TRUE(bloom.enabled);
  EXPECT_EQ(bloom.label, "bloom");
  EXPECT_EQ(bloom.tonemap, Tonemap::Aces);
  EXPECT_EQ(bloom.range, (std::tuple<int, float>{1, 2.5f}));
}

TEST(Reflect, MistypedFieldsUnknownVariantsAndOutOfRangeIntegersKeepTheirDefaults) {
  // Each field is judged alone, so label is taken although its neighbours fail. An integer is no
  // bool, so 0 leaves enabled true; in range the 3 would fit, but the text beside it makes the
  // whole tuple fall back.
  const Camera camera = reflect::from_dynamic<Camera>({DynamicStruct{{
      {"order", {std::int64_t{300}}},
      {"bloom", {DynamicStruct{{{"intensity", text("high")},
                                {"enabled", {std::int64_t{0}}},
                                {"tonemap", {DynamicEnum{"Filmic", {}}}},
                                {"range", {DynamicTuple{{{std::int64_t{3}}, text("x")}}}},
                                {"label", text("glow")}}}}},
  }}});
  EXPECT_EQ(camera.order, 0) << "300 does not fit a byte";
  EXPECT_EQ(camera.bloom.intensity, 0.15f);
  EXPECT_TRUE(camera.bloom.enabled);
  EXPECT_EQ(camera.bloom.tonemap, Tonemap::Aces);
  EXPECT_EQ(camera.bloom.range, (std::tuple<int, float>{1, 2.5f})) << "a tuple is taken whole or not at all";
  EXPECT_EQ(camera.bloom.label, "glow");
  EXPECT_EQ(reflect::from_dynamic<Bloom>(text("not a struct")).passes, 4);
}

TEST(Reflect, ValuesRoundTripThroughDynamicValues) {
  Bloom bloom;
  bloom.intensity = 0.5f;
  bloom.tonemap = Tonemap::Agx;
  bloom.range = {9, -1.0f};
  const Bloom back = reflect::from_dynamic<Bloom>(reflect::to_dynamic(bloom));
  EXPECT_EQ(back.intensity, 0.5f);
  EXPECT_EQ(back.tonemap, Tonemap::Agx);
  EXPECT_EQ(back.range, bloom.range);
  EXPECT_EQ(reflect::from_dynamic<float>({std::int64_t{2}}), 2.0f) << "an integer fills a float";
  using Array = std::array<float, 3>;
  const Array array{1.0f, -2.0f, 0.5f};
  EXPECT_EQ(reflect::from_dynamic<Array>(reflect::to_dynamic(array)), array) << "an array is a tuple";
  EXPECT_EQ(reflect::from_dynamic<Array>({DynamicTuple{{{1.0}, {2.0}}}}), Array{})
      << "taken whole: two items do not fill three";
}

TEST(TypeRegistry, NamesAndLookups) {
  reflect::TypeRegistry registry;
  const reflect::TypeRegistration& bloom = registry.register_type<Bloom>();
  EXPECT_EQ(bloom.type_path, "app_framework_test::post::Bloom");
  EXPECT_EQ(bloom.short_name, "Bloom");
  EXPECT_EQ(bloom.module_path, "app_framework_test::post");
  // The three lookups compare addresses: they must find the one registration, not an equal copy.
  EXPECT_EQ(registry.get(typeid(Bloom)), &bloom);
  EXPECT_EQ(registry.get_by_short_name("Bloom"), &bloom);
  EXPECT_EQ(registry.get_by_path("app_framework_test::post::Bloom"), &bloom);
  EXPECT_EQ(registry.get(typeid(Camera)), nullptr);
  const Bloom defaults = reflect::from_dynamic<Bloom>(bloom.default_value());
  EXPECT_EQ(defaults.label, "bloom");
  // Paths are cut from the template arguments too, nested ones included.
  EXPECT_EQ(reflect::short_type_name("a::b::Holder<c::D, e::F<g::H>>"), "Holder<D, F<H>>");
  // The module path ends before the last :: outside the angle brackets; the one in c::D does not
  // count.
  EXPECT_EQ(reflect::module_path_of("a::b::Holder<c::D>"), "a::b");
}

TEST(TypeRegistry, ARegisteredComponentIsInsertedFromADynamicValue) {
  reflect::TypeRegistry registry;
  registry.register_component<Camera>();
  app_framework::ecs::World world;
  const auto entity = world.spawn();
  const reflect::TypeRegistration* camera = registry.get_by_short_name("Camera");
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->insert_component);
  // The data lacks bloom, so the inserted component takes it from the defaults, with passes at 4.
  camera->insert_component(world, entity, {DynamicStruct{{{"order", {std::int64_t{2}}}}}});
  ASSERT_TRUE(world.has<Camera>(entity));
  EXPECT_EQ(world.get<Camera>(entity)->order, 2);
  EXPECT_EQ(world.get<Camera>(entity)->bloom.passes, 4);
  // register_component sets the inserter and register_type leaves it empty, so it has to be tested
  // before a call.
  EXPECT_FALSE(registry.register_type<Bloom>().insert_component) << "not a component";
}

TEST(TypeRegistry, TheStaticListFillsItAtLoad) {
  reflect::TypeRegistry registry;
  registry.register_static_types();
  ASSERT_NE(registry.get(typeid(Loaded)), nullptr);
  EXPECT_EQ(registry.get(typeid(Loaded))->type_path, "app_framework_test::Loaded");
}

TEST(AppTypeRegistry, IsMadeOnceAsAWorldResourceFromTheStaticList) {
  app_framework::ecs::World world;
  reflect::AppTypeRegistry& made = reflect::init_type_registry(world);
  ASSERT_NE(made.read().registry.get(typeid(Loaded)), nullptr);
  // Added by hand after the first call, so finding it below shows that the second call made no new
  // registry.
  made.write().registry.register_type<Bloom>();
  // A second call keeps the registry and what was added to it since.
  reflect::AppTypeRegistry& again = reflect::init_type_registry(world);
  EXPECT_NE(again.read().registry.get(typeid(Bloom)), nullptr);
  // Copies share one registry.
  const reflect::AppTypeRegistry copy = again;
  // Writes through a const copy; the type must then show up in the world's own resource.
  copy.write().registry.register_type<Camera>();
  EXPECT_NE(world.resource<reflect::AppTypeRegistry>().read().registry.get(typeid(Camera)), nullptr);
}

}  // namespace app_framework_test

namespace app_framework_test {

// Two different numbers, so a conversion that lost or swapped one would show.
constexpr app_framework::ecs::Entity kEntity{3, 2};

TEST(ReflectVariants, EachVariantRoundTripsWithItsPayload) {
  const Target targets[] = {{Target::Nothing{}}, {Target::Entity{kEntity}}, {Target::Slot{2, kEntity}},
                            {Target::Slot{5, std::nullopt}}};
  for (const Target& target : targets) {
    SCOPED_TRACE(target.value.index());
    EXPECT_EQ(reflect::try_from_dynamic<Target>(reflect::to_dynamic(target)), target);
  }
}

TEST(ReflectVariants, PayloadsAreTuplesOrNamedFieldsAndOptionalsAreNoneOrSome) {
  // The enum is copied out, as the pointer from as() points into a result that ends with this
  // statement.
  const DynamicEnum direct = *reflect::to_dynamic(Target{Target::Entity{kEntity}}).as<DynamicEnum>();
  EXPECT_EQ(direct.variant, "Entity");
  ASSERT_NE(direct.item(0), nullptr);
  EXPECT_EQ(*direct.item(0)->as<app_framework::ecs::Entity>(), kEntity);
  EXPECT_EQ(direct.item(1), nullptr);
  EXPECT_EQ(direct.field("0"), nullptr) << "a tuple variant has no named fields";

  const DynamicEnum slot = *reflect::to_dynamic(Target{Target::Slot{4, kEntity}}).as<DynamicEnum>();
  // A std::size_t travels as a signed 64-bit integer, which is why a negative index has to be
  // refused on the way back.
  EXPECT_EQ(*slot.field("index")->as<std::int64_t>(), 4);
  const DynamicEnum* resolved = slot.field("resolved")->as<DynamicEnum>();
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(resolved->variant, "Some");
  EXPECT_EQ(*resolved->item(0)->as<app_framework::ecs::Entity>(), kEntity);
  EXPECT_EQ(reflect::to_dynamic(std::optional<int>{}).as<DynamicEnum>()->variant, "None");
  // A variant without data has an empty payload, not an empty tuple or struct.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reflect::to_dynamic(Target{}).as<DynamicEnum>()->payload));
}

TEST(ReflectVariants, AVariantIsTakenWholeOrNotAtAll) {
  // An optional is written as an enum: Some with one item, or None without any.
  const DynamicValue some_entity{DynamicEnum{"Some", DynamicTuple{{{kEntity}}}}};
  struct Case {
    const char* name;
    DynamicValue value;
  };
  // A missing named field is refused here, while a plain struct would keep its default for it:
  // half-read variant data is not accepted.
  const Case refused[] = {
      {"unknown variant", {DynamicEnum{"Window", {}}}},
      {"not an enum", text("Nothing")},
      {"tuple field of another kind", {DynamicEnum{"Entity", DynamicTuple{{{std::int64_t{3}}}}}}},
      {"tuple of two fields", {DynamicEnum{"Entity", DynamicTuple{{{kEntity}, {kEntity}}}}}},
      {"named fields for a tuple variant", {DynamicEnum{"Entity", DynamicStruct{{{"0", {kEntity}}}}}}},
      {"a missing named field", {DynamicEnum{"Slot", DynamicStruct{{{"index", {std::int64_t{1}}}}}}}},
      {"a negative index", {DynamicEnum{"Slot", DynamicStruct{{{"index", {std::int64_t{-1}}}, {"resolved", some_entity}}}}}},
      {"an optional neither None nor Some",
       {DynamicEnum{"Slot", DynamicStruct{{{"index", {std::int64_t{1}}}, {"resolved", {DynamicEnum{"Maybe", {}}}}}}}}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // Both calls are needed: the fallback equals Nothing, so from_dynamic alone could not tell a
    // refusal from a Nothing that was read.
    EXPECT_FALSE(reflect::try_from_dynamic<Target>(c.value).has_value());
    EXPECT_EQ(reflect::from_dynamic<Target>(c.value), Target{}) << "the default stays";
  }
  const DynamicValue slot{DynamicEnum{"Slot", DynamicStruct{{{"resolved", some_entity}, {"index", {std::int64_t{7}}}}}}};
  EXPECT_EQ(reflect::try_from_dynamic<Target>(slot), (Target{Target::Slot{7, kEntity}})) << "named fields in any order";
}

TEST(ReflectEnums, AnUnknownVariantKeepsTheDeclaredDefaultAndTheRegistryReportsIt) {
  EXPECT_EQ(reflect::from_dynamic<Scale>({DynamicEnum{"Eight", {}}}), Scale::Two) << "not the zero value";
  EXPECT_EQ(reflect::from_dynamic<Scale>({DynamicEnum{"Four", {}}}), Scale::Four);
  EXPECT_EQ(reflect::from_dynamic<Tonemap>({DynamicEnum{"Filmic", {}}}), Tonemap::None) << "no declared default: the first";
  reflect::TypeRegistry registry;
  // The registry reports the default as a dynamic value, so it appears by variant name.
  EXPECT_EQ(registry.register_type<Scale>().default_value().as<DynamicEnum>()->variant, "Two");
}

TEST(ReflectEnums, TheCheckedConversionNamesTypePathAndVariant) {
  using Kind = reflect::EnumConversionError::Kind;
  EXPECT_EQ(reflect::enum_from_dynamic<Scale>({DynamicEnum{"Four", {}}}), Scale::Four);
  EXPECT_EQ(reflect::enum_from_dynamic<Target>({DynamicEnum{"Slot", DynamicStruct{{{"index", {std::int64_t{3}}},
                                                                                    {"resolved", {DynamicEnum{"None", {}}}}}}}}),
            (Target{Target::Slot{3, std::nullopt}}))
      << "a variant with data from its payload";
  struct Case {
    const char* name;
    std::expected<Scale, reflect::EnumConversionError> result;
    Kind kind;
    const char* message;
  };
  // An unknown name and a value that is no enum are told apart by kind, and both messages give the
  // registered path and not the C++ name.
  const Case cases[] = {
      {"unknown variant", reflect::enum_from_dynamic<Scale>({DynamicEnum{"Eight", {}}}), Kind::MissingVariant,
       "variant `Eight` does not exist on enum `app_framework_test::post::Scale`"},
      {"not an enum", reflect::enum_from_dynamic<Scale>(text("Four")), Kind::NotAnEnum,
       "the value for enum `app_framework_test::post::Scale` is not an enum value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.result.has_value());
    EXPECT_EQ(c.result.error().kind, c.kind);
    EXPECT_EQ(c.result.error().message(), c.message);
  }
  // The variant name is known but its one item is text, not an entity, so the message is about the
  // payload.
  const auto payload = reflect::enum_from_dynamic<Target>({DynamicEnum{"Entity", DynamicTuple{{text("x")}}}});
  ASSERT_FALSE(payload.has_value());
  EXPECT_EQ(payload.error().message(), "the payload of variant `Entity` does not fit enum `app_framework_test::Target`");
  const auto unknown = reflect::enum_from_dynamic<Target>({DynamicEnum{"Window", {}}});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message(), "variant `Window` does not exist on enum `app_framework_test::Target`");
}

TEST(ReflectVariants, AnEntityIsAValueOfItsOwn) {
  EXPECT_EQ(reflect::try_from_dynamic<app_framework::ecs::Entity>(reflect::to_dynamic(kEntity)), kEntity);
  // 3 is the first number of kEntity, yet a plain integer is not read as an entity.
  EXPECT_FALSE(reflect::try_from_dynamic<app_framework::ecs::Entity>({std::int64_t{3}}).has_value());
}

}  // namespace app_framework_test
