/*
 * Checks two edges of the override draws: looking up a draw function in a render world where none
 * is registered, and the id made from the largest tag.
 */
#include <gtest/gtest.h>

#include "app_framework/ecs/world.hpp"
#include "basic_render/depth.hpp"
#include "basic_render/segmentation.hpp"
#include "tarven_utils/fault.hpp"

namespace basic_render_test {

TEST(OverrideDrawFunctionsTest, ACommandThatWasNeverRegisteredIsAFaultNamingItAndThePhase) {
  app_framework::ecs::World render;
  try {
    // The world is empty, so the lookup has to throw; FAIL() keeps a call that returns normally
    // from passing unnoticed.
    basic_render::depth_draw_function(render);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Draw function DrawDepth not found for Opaque3dOverridePass");
  }
  try {
    basic_render::segmentation_draw_function(render);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "Draw function DrawSegmentation not found for Opaque3dOverridePass");
  }
}

TEST(OverrideDrawFunctionsTest, ATagDrawsItselfPlusOneWrappingAtTheLargest) {
  EXPECT_EQ(basic_render::segmentation_id({0}), 1u);
  EXPECT_EQ(basic_render::segmentation_id({4}), 5u);
  // 4294967295 is the largest 32-bit unsigned value, so adding one wraps to 0.
  EXPECT_EQ(basic_render::segmentation_id({4294967295u}), 0u);
}

}  // namespace basic_render_test
