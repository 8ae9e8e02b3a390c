// Gravity and time step of the world from the stage's physics scene.

#include "usd2vsd_rs/convert/physics_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace usd2vsd_rs {
namespace {

using velkora_scene_descriptor::World;
using velkora_usd_scene::UsdPhysicsScene;
using Gravity = std::optional<std::array<float, 3>>;
using Direction = std::optional<std::array<double, 3>>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Starts from a new World each time, so a value that the scene does not set shows the default and
// nothing carries over from an earlier case.
World converted(const std::optional<UsdPhysicsScene>& scene, std::string_view up_axis = "Y") {
  World world;
  collect_physics_scene(velkora_usd_scene::UsdSceneData{.physics_scene = scene, .up_axis = std::string(up_axis)},
                        world);
  return world;
}

// Leaves the steps per second unset, so these cases concern gravity alone.
UsdPhysicsScene gravity(Direction direction, std::optional<double> magnitude) {
  return UsdPhysicsScene{direction, magnitude, std::nullopt};
}

TEST(CollectPhysicsScene, NoSceneKeepsTheDefaults) {
  World world = converted(std::nullopt);
  // The default step is 0.01, and gravity stays unset instead of becoming a zero vector, which
  // would mean weightlessness.
  EXPECT_EQ(world.simulate_option.timestep, 0.01f);
  EXPECT_EQ(world.simulate_option.gravity, std::nullopt);
}

struct GravityCase {
  const char* name;
  Direction direction;
  std::optional<double> magnitude;
  const char* up_axis;
  // No value means that the world's gravity must stay unset.
  Gravity expected;
};

class GravityCases : public ::testing::TestWithParam<GravityCase> {};

TEST_P(GravityCases, GiveTheExpectedWorldGravity) {
  const GravityCase& c = GetParam();
  // Compared exactly: the result must be the float nearest to the authored value, without rounding
  // left over from the normalisation.
  EXPECT_EQ(converted(gravity(c.direction, c.magnitude), c.up_axis).simulate_option.gravity, c.expected);
}

const std::array<float, 3> kZDown{0, 0, -9.81f};

// A usable direction is normalised, so (0,0,-2) with 9.81 gives -9.81 and not -19.62. A zero, tiny
// or infinite one is replaced by down along the up axis; the tiny one points up, so normalising it
// would give +9.81. An axis text other than X or Z counts as Y here, as "ZZ" shows. The magnitude
// decides whether there is gravity at all: missing, negative or NaN leaves it unset, while zero of
// either sign sets a zero vector.
INSTANTIATE_TEST_SUITE_P(
    Cases, GravityCases,
    ::testing::Values(
        GravityCase{"unit_direction", Direction{{0, 0, -1}}, 9.81, "Y", kZDown},
        GravityCase{"direction_is_normalised", Direction{{0, 0, -2}}, 9.81, "Y", kZDown},
        GravityCase{"zero_direction_up_z", Direction{{0, 0, 0}}, 9.81, "Z", kZDown},
        GravityCase{"no_direction_up_z", std::nullopt, 9.81, "Z", kZDown},
        GravityCase{"no_direction_up_y", std::nullopt, 9.81, "Y", std::array<float, 3>{0, -9.81f, 0}},
        GravityCase{"no_direction_up_x", std::nullopt, 9.81, "X", std::array<float, 3>{-9.81f, 0, 0}},
        GravityCase{"long_up_axis_is_y", std::nullopt, 9.81, "ZZ", std::array<float, 3>{0, -9.81f, 0}},
        GravityCase{"tiny_direction_falls_back", Direction{{0, 0, 1e-8}}, 9.81, "Z", kZDown},
        GravityCase{"infinite_direction_falls_back", Direction{{0, kInf, 0}}, 9.81, "Z", kZDown},
        GravityCase{"no_magnitude", Direction{{0, 0, -1}}, std::nullopt, "Z", std::nullopt},
        GravityCase{"negative_infinity", Direction{{0, 0, -1}}, -kInf, "Z", std::nullopt},
        GravityCase{"negative", Direction{{0, 0, -1}}, -1.0, "Z", std::nullopt},
        GravityCase{"nan", Direction{{0, 0, -1}}, kNan, "Z", std::nullopt},
        GravityCase{"zero_is_weightless", Direction{{0, 0, -1}}, 0.0, "Z", std::array<float, 3>{0, 0, 0}},
        GravityCase{"minus_zero_is_weightless", Direction{{0, 0, -1}}, -0.0, "Z", std::array<float, 3>{0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The authored steps are narrowed to float before they are judged, so a value that is fine as a
// double can still fall back to the default of 0.01.
TEST(CollectPhysicsScene, TimeStepIsOneOverTheAuthoredStepsInSinglePrecision) {
  auto timestep = [](std::optional<double> steps) {
    return converted(UsdPhysicsScene{std::nullopt, std::nullopt, steps}).simulate_option.timestep;
  };
  EXPECT_EQ(timestep(60.0), 0.016666668f);
  // The division itself is done in float, so the result equals this expression bit for bit.
  EXPECT_EQ(timestep(60.0), 1.0f / 60.0f);
  EXPECT_EQ(timestep(std::nullopt), 0.01f);
  EXPECT_EQ(timestep(0.0), 0.01f);
  EXPECT_EQ(timestep(-60.0), 0.01f);
  // The largest float is about 3.4e38. Dividing by the infinity that 1e39 becomes would give a
  // time step of zero.
  EXPECT_EQ(timestep(1e39), 0.01f);  // infinite as a float
  EXPECT_EQ(timestep(kNan), 0.01f);
  // The smallest positive float is about 1.4e-45, so this value rounds to zero and the division
  // would give infinity.
  EXPECT_EQ(timestep(1e-46), 0.01f);  // zero as a float
}

// The same lookup as for the other scene fixtures: the variable's folder, or testdata below the
// working directory.
std::filesystem::path fixture(const char* name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / "usd" / "scene" / name;
}

class PhysicsSceneOnStage : public ::testing::TestWithParam<const char*> {
 protected:
  velkora_usd_scene::UsdStage stage = velkora_usd_scene::UsdStage::open(fixture(GetParam())).value();

  // Reads the scene at the given path instead of letting the stage choose one, so that one fixture
  // can hold several scenes. The up axis still comes from the stage.
  World world_of(std::string_view scene_path) {
    velkora_usd_scene::UsdSchemaReadContext context;
    return converted(UsdPhysicsScene::read(stage, scene_path, context).value(), stage.up_axis());
  }
};

TEST_P(PhysicsSceneOnStage, StepsPerSecondCountOnlyWithTheSceneApi) {
  World with_api = world_of("/Down");
  EXPECT_EQ(with_api.simulate_option.timestep, 0.016666668f);
  EXPECT_EQ(with_api.simulate_option.gravity, kZDown);

  // Only the time step falls back to the default here; the gravity of the same prim is still used.
  World without_api = world_of("/StepsWithoutApi");
  EXPECT_EQ(without_api.simulate_option.timestep, 0.01f);
  // No direction: down along the stage's Z up axis.
  EXPECT_EQ(without_api.simulate_option.gravity, kZDown);

  // Ten is exact in single precision, so the comparison needs no tolerance.
  EXPECT_EQ(world_of("/IntMagnitude").simulate_option.gravity, (std::array<float, 3>{0, 0, -10}));
  // A scene prim that sets nothing gives the same world as having no scene.
  World bare = world_of("/Bare");
  EXPECT_EQ(bare.simulate_option.timestep, 0.01f);
  EXPECT_EQ(bare.simulate_option.gravity, std::nullopt);
}

// Runs the text and the binary form of the fixture against the same expected worlds.
INSTANTIATE_TEST_SUITE_P(BothForms, PhysicsSceneOnStage,
                         ::testing::Values("physics_scene.usda", "physics_scene.usdc"));

}  // namespace
}  // namespace usd2vsd_rs
