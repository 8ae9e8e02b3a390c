#include <gtest/gtest.h>

#include "app_framework/render/camera.hpp"

namespace app_framework::render {
namespace {

TEST(Srgb, ComponentsConvertBothWaysAlphaStays) {
  struct Case {
    float srgb, linear;
  };
  for (const Case& c : std::vector<Case>{{0.0f, 0.0f}, {0.04045f, 0.0031308f}, {0.5f, 0.21404f}, {1.0f, 1.0f}}) {
    EXPECT_NEAR(srgb_to_linear(c.srgb), c.linear, 1e-5f) << c.srgb;
    EXPECT_NEAR(linear_to_srgb(c.linear), c.srgb, 1e-5f) << c.linear;
  }
  for (float v = 0.0f; v <= 1.0f; v += 0.01f) EXPECT_NEAR(linear_to_srgb(srgb_to_linear(v)), v, 1e-5f);
  const LinearRgba orange = LinearRgba::from_srgba({1.0f, 0.5f, 0.0f, 0.5f});
  EXPECT_NEAR(orange.g, 0.21404f, 1e-5f);
  EXPECT_EQ(orange.a, 0.5f);
  EXPECT_NEAR(orange.to_srgba()[1], 0.5f, 1e-5f);
  EXPECT_EQ(orange.to_srgba()[3], 0.5f);
}

}  // namespace
}  // namespace app_framework::render
