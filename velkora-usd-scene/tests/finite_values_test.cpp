// Numbers that are not finite: NaN is refused by every number reader, an infinity where the
// reader is not told that it means something; the error names where the value is written.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "scene_fixture.hpp"
#include "velkora_usd_scene/attribute_readers.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using testing::TempFolder;

/// Reads an attribute and gives its error, or "" when it reads.
using Read = std::function<std::string(const UsdAttribute&)>;

template <class Reader>
Read reading(Reader reader, Infinities infinities = Infinities::Refused) {
  return [=](const UsdAttribute& attribute) {
    auto read = reader(attribute, infinities);
    return read ? std::string() : read.error().message();
  };
}

Read numbers = reading(numeric_attribute);
Read kept_numbers = reading(numeric_attribute, Infinities::Kept);
Read vectors = reading(vec3_attribute);
Read kept_vectors = reading(vec3_attribute, Infinities::Kept);
Read quaternions = reading(quat_attribute);
Read points = [](const UsdAttribute& attribute) {
  auto read = vec3f_vec_attribute(attribute);
  return read ? std::string() : read.error().message();
};

TEST(FiniteValues, NanIsRefusedEverywhereAndInfinitiesWhereTheyMeanNothing) {
  const struct {
    const char* attribute;
    Read read;
    const char* error;
  } cases[] = {
      {"float a = 1.5", numbers, ""},
      {"float a = nan", numbers, ":3: attribute /P.a holds NaN, not a finite number"},
      {"double a = -inf", numbers, ":3: attribute /P.a holds -inf, not a finite number"},
      {"double a = -inf", kept_numbers, ""},
      {"double a = nan", kept_numbers, ":3: attribute /P.a holds NaN, not a finite number"},
      {"int a = 7", numbers, ""},
      {"double3 a = (0, inf, 0)", vectors, ":3: attribute /P.a holds inf, not a finite number"},
      {"double3 a = (0, inf, 0)", kept_vectors, ""},
      {"float3 a = (nan, 0, 0)", kept_vectors, ":3: attribute /P.a holds NaN, not a finite number"},
      {"quatf a = (1, 0, nan, 0)", quaternions, ":3: attribute /P.a holds NaN, not a finite number"},
      {"point3f[] a = [(0, 0, 0), (1, -inf, 0)]", points, ":3: attribute /P.a holds -inf, not a finite number"},
      {"point3f[] a = []", points, ""},
      // A value on a later line of its own is named by that line.
      {"float b = 1\n    float a = nan", numbers, ":4: attribute /P.a holds NaN, not a finite number"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    const auto file = folder.write("p.usda", std::string("#usda 1.0\ndef \"P\" {\n    ") + c.attribute + "\n}\n");
    UsdStage stage = UsdStage::open(file).value();
    const std::string error = c.read(stage.attribute("/P", "a").value());
    EXPECT_EQ(error, *c.error ? stage.path() + c.error : "");
  }
}

// A crate has no lines: the error names its file.
TEST(FiniteValues, AValueOfACrateIsNamedByItsFile) {
  UsdStage stage = UsdStage::open(fixture("bodies.usdc")).value();
  auto center = vec3_attribute(stage.attribute("/Masses", "physics:centerOfMass").value());
  ASSERT_FALSE(center);
  EXPECT_EQ(center.error().message(),
            stage.path() + ": attribute /Masses.physics:centerOfMass holds -inf, not a finite number");
}

}  // namespace
}  // namespace velkora_usd_scene
