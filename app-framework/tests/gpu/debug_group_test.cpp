/*
 * Checks that debug groups on a command encoder nest, leave the recorded work untouched and must
 * be balanced. Pushes and pops change a count of open groups, and both popping at zero and
 * finishing above zero throw a Fault.
 */
#include <gtest/gtest.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;

class DebugGroups : public GpuTest {};

TEST_F(DebugGroups, NestedGroupsAroundWorkAreBalancedAndTheWorkIsDone) {
  RenderDevice& gpu = device();
  auto buffer = Buffer::create(gpu, {"labelled", 16, BufferUsage::CopyDst | BufferUsage::CopySrc | BufferUsage::Storage});
  const std::uint32_t ones[4] = {1, 1, 1, 1};
  // Filled with ones first, so that the zeros read back prove the clear inside the groups really
  // ran.
  write_buffer(gpu, buffer, 0, std::as_bytes(std::span(ones)));
  CommandEncoder encoder(gpu, "debug groups");
  encoder.push_debug_group("outer");
  encoder.push_debug_group("inner");
  EXPECT_EQ(encoder.open_debug_groups(), 2u);
  encoder.clear_buffer(buffer, 0, 16);
  encoder.pop_debug_group();
  encoder.pop_debug_group();
  EXPECT_EQ(encoder.open_debug_groups(), 0u);
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  EXPECT_EQ(read_buffer(gpu, buffer, 0, 16), std::vector<std::byte>(16, std::byte{0}));
}

TEST_F(DebugGroups, PoppingWithoutAGroupOrFinishingWithOneOpenFaults) {
  RenderDevice& gpu = device();
  {
    // Kept in a block of its own, so this encoder is gone before the next one is made.
    CommandEncoder encoder(gpu, "nothing open");
    EXPECT_THROW(encoder.pop_debug_group(), tarven_utils::Fault);
  }
  CommandEncoder encoder(gpu, "left open");
  encoder.push_debug_group("open");
  try {
    encoder.finish();
    ADD_FAILURE() << "finish with an open group";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "The command encoder was finished with 1 debug groups open");
  }
  // The refused finish left the group open, so it can still be closed here.
  encoder.pop_debug_group();
}

}  // namespace app_framework_test
