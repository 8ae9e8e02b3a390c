/*
 * Pins the names and the order of the plug-ins that VsdPlayerPlugins enables for either value of
 * its flag, without building an app.
 */
#include <gtest/gtest.h>

#include "render_toolkit/render_utils/vsd_player_plugins.hpp"

namespace render_toolkit {
namespace {

TEST(VsdPlayerPlugins, HasLightTrackingAndTheShaderThenTheCameraDriverUnlessLeftOut) {
  // True leaves the camera driver out. Whole lists are compared, so an additional plug-in or a
  // changed order fails as well.
  EXPECT_EQ(VsdPlayerPlugins{true}.build().enabled_names(),
            (std::vector<std::string>{"render_toolkit::driver::light::LightTrackingPlugin",
                                      "render_toolkit::shader::PbrShaderPlugin"}));
  EXPECT_EQ(VsdPlayerPlugins{false}.build().enabled_names(),
            (std::vector<std::string>{"render_toolkit::driver::light::LightTrackingPlugin",
                                      "render_toolkit::shader::PbrShaderPlugin",
                                      "render_toolkit::driver::camera::CameraDriverPlugin"}));
  EXPECT_EQ(tarven_utils::type_name<VsdPlayerPlugins>(), "render_toolkit::VsdPlayerPlugins");
}

}  // namespace
}  // namespace render_toolkit
