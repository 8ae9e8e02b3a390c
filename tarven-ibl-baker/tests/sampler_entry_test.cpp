// The sampler entry's argument checks, its messages, and the binding's and the strict
// bake's failures that come before any GPU work.

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "support/scratch.hpp"
#include "tarven_ibl_baker/bake_map_strict.hpp"
#include "tarven_ibl_baker/gltf_ibl_sampler.h"
#include "tarven_ibl_baker/gltf_ibl_sampler_sys.hpp"
#include "tarven_ibl_baker/status_message.hpp"

namespace {

// Each argument case starts from a new copy of these values and spoils it. The pipeline cache path
// stays null from the value-initialisation, so switching the cache on is enough to make that case
// fail.
GltfIblSamplerOptions valid_options() {
  GltfIblSamplerOptions options{};
  options.input_path = "in.hdr";
  options.output_cubemap_path = "out.ktx2";
  options.output_lut_path = "lut.png";
  options.distribution = 1;
  options.sample_count = 16;
  options.target_format = 97;
  return options;
}

TEST(SamplerEntry, ChecksItsArgumentsInOrderWithCode7) {
  struct Case {
    const char* message;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    void (*edit)(GltfIblSamplerOptions&);
  };
  const Case cases[] = {
      {"input_path must not be null", [](GltfIblSamplerOptions& o) { o.input_path = nullptr; }},
      {"output_cubemap_path must not be null", [](GltfIblSamplerOptions& o) { o.output_cubemap_path = nullptr; }},
      {"output_lut_path must not be null", [](GltfIblSamplerOptions& o) { o.output_lut_path = nullptr; }},
      {"invalid distribution", [](GltfIblSamplerOptions& o) { o.distribution = -1; }},
      {"invalid distribution", [](GltfIblSamplerOptions& o) { o.distribution = 3; }},
      {"invalid target_format", [](GltfIblSamplerOptions& o) { o.target_format = 98; }},
      {"invalid target_format", [](GltfIblSamplerOptions& o) { o.target_format = -1; }},
      {"pipeline_cache_path must not be null when enabled", [](GltfIblSamplerOptions& o) { o.pipeline_cache_enabled = true; }},
      {"input_path must not be null", [](GltfIblSamplerOptions& o) {
         // Two arguments are bad at once: the path message, not the distribution one, shows which
         // check runs first.
         o.input_path = nullptr;
         o.distribution = 7;
       }},
  };
  for (const Case& c : cases) {
    GltfIblSamplerOptions options = valid_options();
    c.edit(options);
    const GltfIblSamplerStatus status = gltf_ibl_sampler_sample_safe(&options);
    EXPECT_EQ(status.result, 7u) << c.message;
    // A null message ends the test here, before the text is compared.
    ASSERT_NE(status.message, nullptr) << c.message;
    EXPECT_STREQ(status.message, c.message);
    // The caller owns the message, so it is released in every round, after the last comparison
    // that reads it.
    gltf_ibl_sampler_free_error_message(status.message);
  }
  const GltfIblSamplerStatus status = gltf_ibl_sampler_sample_safe(nullptr);
  EXPECT_EQ(status.result, 7u);
  EXPECT_STREQ(status.message, "options must not be null");
  gltf_ibl_sampler_free_error_message(status.message);
  // Freeing null must be accepted, so callers need not test the pointer first.
  gltf_ibl_sampler_free_error_message(nullptr);
}

TEST(SamplerEntry, MessagesAreHeapCopiesExceptTheStaticFallback) {
  // The allocator is a parameter, which lets the test choose between a real copy and a failed
  // allocation.
  const GltfIblSamplerStatus copied = IBLLib::failureStatus(3, "InputPanoramaFileNotFound", &std::malloc);
  EXPECT_EQ(copied.result, 3u);
  EXPECT_STREQ(copied.message, "InputPanoramaFileNotFound");
  EXPECT_FALSE(IBLLib::isAllocationFailedMessage(copied.message));
  gltf_ibl_sampler_free_error_message(copied.message);

  // A null text is replaced by a generic one, which is still a heap copy and is freed in the same
  // way.
  const GltfIblSamplerStatus unnamed = IBLLib::failureStatus(7, nullptr, &std::malloc);
  EXPECT_STREQ(unnamed.message, "unknown glTF IBL Sampler error");
  gltf_ibl_sampler_free_error_message(unnamed.message);

  // An allocator that returns null forces the fallback: the code 2 survives, but the text
  // "VulkanError" is lost.
  const GltfIblSamplerStatus fallback = IBLLib::failureStatus(2, "VulkanError", [](std::size_t) -> void* { return nullptr; });
  EXPECT_EQ(fallback.result, 2u);
  EXPECT_STREQ(fallback.message, "failed to allocate glTF IBL Sampler error message");
  EXPECT_TRUE(IBLLib::isAllocationFailedMessage(fallback.message));
  gltf_ibl_sampler_free_error_message(fallback.message);  // left alone: freeing it would be a fault
  // Reading the text after the free call shows that the static message was not touched.
  EXPECT_STREQ(fallback.message, "failed to allocate glTF IBL Sampler error message");
}

TEST(SamplerBinding, HasTheDefaultsAndNamesEveryCode) {
  const gltf_ibl_sampler_sys::SampleOptions options("in.hdr");
  EXPECT_EQ(options.output_cubemap_path, "outputCubeMap.ktx2");
  EXPECT_EQ(options.output_lut_path, "outputLUT.png");
  EXPECT_FALSE(options.pipeline_cache_path);
  EXPECT_EQ(options.distribution, 1u);
  EXPECT_EQ(options.target_format, 97u);
  EXPECT_EQ(options.cubemap_resolution, 0u);
  EXPECT_EQ(options.mip_level_count, 0u);
  EXPECT_EQ(options.sample_count, 1024u);
  EXPECT_EQ(options.lod_bias, 0.0f);
  EXPECT_FALSE(options.debug);
  // The position in the array is the result code, so the order matters and the loop bound below
  // must match the length.
  const char* names[] = {"Success",         "VulkanInitializationFailed", "VulkanError", "InputPanoramaFileNotFound",
                         "ShaderFileNotFound", "ShaderCompilationFailed", "FileNotFound", "InvalidArgument",
                         "KtxError",        "StbError"};
  for (std::uint32_t code = 0; code < 10; ++code) EXPECT_STREQ(gltf_ibl_sampler_sys::result_name(code), names[code]);
  // The message joins the code's name and the sampler's text with a colon. Code 3 has the same
  // name as the text given here, hence the repeated word.
  const gltf_ibl_sampler_sys::Error error{gltf_ibl_sampler_sys::SamplerFailed{3, "InputPanoramaFileNotFound"}};
  EXPECT_EQ(error.message(), "InputPanoramaFileNotFound: InputPanoramaFileNotFound");
}

TEST(SamplerBinding, APathWithANulFailsBeforeAnyGpuWork) {
  using namespace std::string_literals;
  struct Case {
    void (*edit)(gltf_ibl_sampler_sys::SampleOptions&);
    // The length has to be kept: a C string would end at the NUL and turn "in\0put.hdr" into "in".
    // The s suffix on the literals keeps the bytes after it.
    std::string path;
  };
  const Case cases[] = {
      {[](auto& o) { o.input_path = "in\0put.hdr"s; }, "in\0put.hdr"s},
      {[](auto& o) { o.output_lut_path = "l\0ut.png"s; }, "l\0ut.png"s},
      {[](auto& o) { o.pipeline_cache_path = "ca\0che"s; }, "ca\0che"s},
      // The input path is converted first.
      {[](auto& o) {
         // Both paths are bad, but only "a\0" may be reported, which pins the order of conversion.
         o.input_path = "a\0"s;
         o.output_cubemap_path = "b\0"s;
       },
       "a\0"s},
  };
  for (const Case& c : cases) {
    gltf_ibl_sampler_sys::SampleOptions options("input.hdr");
    c.edit(options);
    const auto sampled = gltf_ibl_sampler_sys::sample(options);
    // Must stop the test on success, because reading error() of an expected that holds a value is
    // undefined.
    ASSERT_FALSE(sampled);
    // get_if gives null for another kind of error, so a wrong kind ends as a test failure and not
    // as an exception.
    const auto* nul = std::get_if<gltf_ibl_sampler_sys::PathContainsNul>(&sampled.error().kind);
    ASSERT_NE(nul, nullptr);
    EXPECT_EQ(nul->path.native(), c.path);
    EXPECT_EQ(sampled.error().message(), "path contains an interior NUL byte: " + c.path);
  }
}

TEST(BakeMapStrict, AnOutputDirectoryBelowARegularFileFails) {
  const std::filesystem::path dir = ibl_test::scratch_dir();
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // bake starts. A regular file cannot have children, so creating "file/ibl" has to fail.
  std::ofstream(dir / "file") << "x";
  // The input image is never created either, so getting the directory error shows that this step
  // fails before a missing input is reported.
  const auto baked = tarven_ibl_baker::bake_map_strict(dir / "in.png", dir / "file" / "ibl", 16);
  ASSERT_FALSE(baked);
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(baked.error().starts_with("failed to create IBL output directory " + (dir / "file" / "ibl").string() +
                                        ": "))
      << baked.error();
}

}  // namespace
