/*
 * Exposes the sampler through a C interface: it checks the caller's options, copies them into the
 * C++ options and turns the result into a status with a message. Messages are allocated with
 * malloc and go back through the free function here, and C++ exceptions are turned into statuses.
 */
#include <cstdlib>
#include <exception>

#include "tarven_ibl_baker/gltf_ibl_sampler.h"
#include "tarven_ibl_baker/ibl_lib.hpp"
#include "tarven_ibl_baker/status_message.hpp"

namespace {

// Indexed by the numeric result code, so the order must follow the values of the result enum.
const char* const kResultNames[] = {"Success",          "VulkanInitializationFailed", "VulkanError",
                                    "InputPanoramaFileNotFound", "ShaderFileNotFound", "ShaderCompilationFailed",
                                    "FileNotFound",     "InvalidArgument",            "KtxError",
                                    "StbError"};

GltfIblSamplerStatus failure(GltfIblSamplerResult code, const char* text) {
  return IBLLib::failureStatus(code, text, &std::malloc);
}

GltfIblSamplerStatus run(const GltfIblSamplerOptions& options) {
  IBLLib::SampleOptions sample;
  sample.inputPath = options.input_path;
  sample.outputPath = options.output_cubemap_path;
  sample.outputLutPath = options.output_lut_path;
  sample.distribution = static_cast<std::uint32_t>(options.distribution);
  sample.cubemapResolution = options.cubemap_resolution;
  sample.mipLevelCount = options.mip_level_count;
  sample.sampleCount = options.sample_count;
  sample.targetFormat = static_cast<VkFormat>(options.target_format);
  sample.lodBias = options.lod_bias;
  sample.debug = options.debug;
  sample.pipelineCacheEnabled = options.pipeline_cache_enabled;
  sample.pipelineCachePath = options.pipeline_cache_path;
  const auto code = static_cast<GltfIblSamplerResult>(IBLLib::sample(sample));
  // Success carries no message, so there is nothing to free. Codes past the last name, index 9,
  // are reported as 7.
  if (code == 0) return {0, nullptr};
  if (code <= 9) return failure(code, kResultNames[code]);
  return failure(7, "Unknown");
}

}  // namespace

extern "C" GltfIblSamplerStatus gltf_ibl_sampler_sample_safe(const GltfIblSamplerOptions* options) {
  if (!options) return failure(7, "options must not be null");
  if (!options->input_path) return failure(7, "input_path must not be null");
  if (!options->output_cubemap_path) return failure(7, "output_cubemap_path must not be null");
  if (!options->output_lut_path) return failure(7, "output_lut_path must not be null");
  // The unsigned cast rejects negative values in the same test: -1 becomes 4294967295, which is
  // above 2.
  if (static_cast<std::uint32_t>(options->distribution) > 2) return failure(7, "invalid distribution");
  // These are VkFormat values, cast unchanged in run; 109 is the sampler's work format.
  if (options->target_format != 37 && options->target_format != 97 && options->target_format != 109)
    return failure(7, "invalid target_format");
  if (options->pipeline_cache_enabled && !options->pipeline_cache_path)
    return failure(7, "pipeline_cache_path must not be null when enabled");
  // An exception must not leave a function called from C.
  try {
    return run(*options);
  } catch (const std::exception& error) {
    return failure(7, error.what());
  } catch (...) {
    return failure(7, "unknown exception in glTF IBL Sampler");
  }
}

// Accepts null, and skips the static fallback text, which never came from malloc.
extern "C" void gltf_ibl_sampler_free_error_message(char* message) {
  if (message && !IBLLib::isAllocationFailedMessage(message)) std::free(message);
}
