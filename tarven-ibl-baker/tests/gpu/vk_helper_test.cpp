// The Vulkan layer on lavapipe: its lines at initialisation and teardown, a device index
// past the devices, the pipeline cache file, and the debug layer.

#include <regex>

#include <gtest/gtest.h>

#include "support/bake_support.hpp"
#include "support/scratch.hpp"
#include "tarven_ibl_baker/image_transfers.hpp"
#include "tarven_ibl_baker/vk_helper.hpp"

namespace {

using ibl_test::captured_stdout;

// Runs the helper by itself, without a bake, so the output holds its own lines and no others.
TEST(VkHelper, InitialisationAndTeardownPrintTheirLinesInOrder) {
  IBLLib::vkHelper helper;
  VkResult result = VK_ERROR_UNKNOWN;
  const std::string out = captured_stdout([&] {
    result = helper.initialize(0, 1, false, nullptr);
    helper.shutdown();
  });
  EXPECT_EQ(result, VK_SUCCESS);
  // regex_match has to cover the whole output, so an extra, missing or reordered line fails. Only
  // the device name and version numbers may vary. Teardown goes from the command pool to the
  // device to the instance, since Vulkan requires child objects to be destroyed before their
  // parent.
  const std::regex expected(
      "Vulkan instance created\n"
      "Physical Device created: [^\n]+\n"
      "APIVersion: 1\\.[0-9]+\\.[0-9]+\n"
      "DriverVersion: [0-9]+\n"
      "Vulkan command pool destroyed\n"
      "Vulkan logical device destroyed\n"
      "Vulkan instance destroyed\n");
  EXPECT_TRUE(std::regex_match(out, expected)) << out;
  EXPECT_EQ(captured_stdout([&] { helper.shutdown(); }), "") << "a second shutdown does nothing";
}

// Expects a machine with exactly one Vulkan device, where index 1 is the first one past the end; a
// second device would make the call valid.
TEST(VkHelper, ADeviceIndexPastTheDevicesFailsWithMinus3) {
  IBLLib::vkHelper helper;
  // Starts as success, so the failure has to come from initialize.
  VkResult result = VK_SUCCESS;
  const std::string out = captured_stdout([&] { result = helper.initialize(1, 1, false, nullptr); });
  EXPECT_EQ(result, -3);
  EXPECT_NE(out.find("Invalid physical device index 1, found 1 devices\n"), std::string::npos) << out;
}

TEST(VkHelper, UnknownImagesAndANonEmptyConversionTargetAreRefused) {
  IBLLib::vkHelper helper;
  ASSERT_EQ(helper.initialize(0, 1, true, nullptr), VK_SUCCESS);
  VkImage image = VK_NULL_HANDLE;
  ASSERT_EQ(helper.createImage2DAndAllocate(image, 4, 4, VK_FORMAT_R32G32B32A32_SFLOAT,
                                            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, 1, 6),
            VK_SUCCESS);
  // The helper finds an image's creation info by its handle. The null check is an ASSERT because
  // the next line dereferences the pointer.
  ASSERT_NE(helper.getCreateInfo(image), nullptr);
  EXPECT_EQ(helper.getCreateInfo(image)->arrayLayers, 6u);
  EXPECT_EQ(helper.getCreateInfo(VK_NULL_HANDLE), nullptr);
  VkImageView view = VK_NULL_HANDLE;
  // The helper needs the creation info to make a view, so a handle it did not create gives
  // kNotAvailable.
  EXPECT_EQ(helper.createImageView(view, VK_NULL_HANDLE, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}), IBLLib::kNotAvailable);
  // A copy of a live handle, so the target is not null. The conversion must refuse it rather than
  // overwrite the handle of an image that is still in use.
  VkImage target = image;
  IBLLib::Result result = IBLLib::Result::Success;
  const std::string out = captured_stdout([&] {
    // The null command buffer is acceptable only because the arguments are refused before a
    // command is recorded.
    result = IBLLib::convertVkFormat(helper, VK_NULL_HANDLE, image, target, VK_FORMAT_R16G16B16A16_SFLOAT,
                                     VK_IMAGE_LAYOUT_UNDEFINED);
  });
  EXPECT_EQ(result, IBLLib::Result::InvalidArgument);
  EXPECT_EQ(out, "Expecting empty outImage\n");
  VkImage none = VK_NULL_HANDLE;
  // Here the target is empty as required, and the unknown source is what gets refused.
  EXPECT_EQ(IBLLib::convertVkFormat(helper, VK_NULL_HANDLE, VK_NULL_HANDLE, none, VK_FORMAT_R16G16B16A16_SFLOAT,
                                    VK_IMAGE_LAYOUT_UNDEFINED),
            IBLLib::Result::InvalidArgument);
  // The test does not destroy the image itself. The layer reports objects still alive when their
  // device is destroyed, so a teardown without errors shows that shutdown releases the image.
  // Calling shutdown inside the capture is what makes such a report visible.
  const std::string teardown = captured_stdout([&] { helper.shutdown(); });
  EXPECT_EQ(teardown.find("Validation Error"), std::string::npos) << teardown;
}

// Runs whole bakes on a 16 x 8 panorama, so the cube has an edge of only 8 / 2 = 4. These tests
// look at the lines a run prints and at the cache file rather than at texels.
class SamplerRuns : public ::testing::Test {
protected:
  void SetUp() override {
    dir = ibl_test::scratch_dir();
    input = (dir / "input.hdr").string();
    output = (dir / "out.ktx2").string();
    ibl_test::write_hdr(input, 16, 8, [](int x, int) { return ibl_test::Rgb{x / 16.0f, 0.5f, 1.0f}; });
  }
  std::filesystem::path dir;
  std::string input, output;
};

// The two runs share one set of options, so the only difference between them is that the cache
// file exists when the second one starts.
TEST_F(SamplerRuns, APipelineCacheIsStoredByTheFirstRunAndLoadedByTheSecond) {
  const std::string cache = (dir / "pipelines.bin").string();
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, nullptr, 0);
  options.pipelineCacheEnabled = true;
  options.pipelineCachePath = cache.c_str();
  const ibl_test::SampleRun first = ibl_test::run_sample(options);
  ASSERT_EQ(first.result, IBLLib::Result::Success) << first.out;
  // No file is there yet, so the first run must not claim to have loaded one.
  EXPECT_EQ(first.out.find("Vulkan pipeline cache loaded"), std::string::npos) << first.out;
  // The leading newline ties the match to the start of a line; the size in kb depends on the
  // driver and is left open.
  EXPECT_TRUE(std::regex_search(first.out, std::regex("\nStored " + cache + " \\[[0-9]+kb\\]\n"))) << first.out;
  EXPECT_GT(std::filesystem::file_size(cache), 0u);
  const ibl_test::SampleRun second = ibl_test::run_sample(options);
  ASSERT_EQ(second.result, IBLLib::Result::Success) << second.out;
  EXPECT_NE(second.out.find("Vulkan pipeline cache loaded\n"), std::string::npos) << second.out;
}

// small_bake turns debug on, and run_sample already fails the test on a validation error, so what
// remains here is to show that the layer was really found.
TEST_F(SamplerRuns, ADebugBakeFindsTheLayerAndReportsNoValidationError) {
  const ibl_test::SampleRun run = ibl_test::run_sample(ibl_test::small_bake(input, output, nullptr, 1));
  ASSERT_EQ(run.result, IBLLib::Result::Success) << run.out;
  // The layer is looked for before the instance is created, because layers are enabled at instance
  // creation; the order of these two lines shows it.
  EXPECT_TRUE(run.out.starts_with("Found support for VK_LAYER_KHRONOS_validation layer\nVulkan instance created\n"))
      << run.out;
  for (const char* line : {"Selected queue index 0\n", "Logical device created\n", "Command pool created\n",
                           "Descriptor pool created\n", "Executing 1 command buffers\n",
                           "Vulkan descriptor pool destroyed\n", "Vulkan pipeline cache destroyed\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
}

TEST_F(SamplerRuns, WithoutDebugTheDebugLinesStayQuiet) {
  IBLLib::SampleOptions options = ibl_test::small_bake(input, output, nullptr, 0);
  options.debug = false;
  const ibl_test::SampleRun run = ibl_test::run_sample(options);
  ASSERT_EQ(run.result, IBLLib::Result::Success) << run.out;
  // With debug off the layer line is absent, so the instance line comes first.
  EXPECT_TRUE(run.out.starts_with("Vulkan instance created\n")) << run.out;
  EXPECT_EQ(run.out.find("Logical device created"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Executing"), std::string::npos) << run.out;
}

}  // namespace
