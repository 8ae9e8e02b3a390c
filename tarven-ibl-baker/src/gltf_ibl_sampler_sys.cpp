/*
 * Wraps the sampler's C entry point in a C++ interface built on std::expected. Paths are checked
 * and converted to strings first, then the options are copied into the native struct, and the
 * returned status becomes either an empty success or an Error. The native message is copied into a
 * std::string before it is freed, so an Error owns its text.
 */
#include "tarven_ibl_baker/gltf_ibl_sampler_sys.hpp"

#include <fmt/format.h>

#include "tarven_ibl_baker/gltf_ibl_sampler.h"
#include "tarven_utils/utf8.hpp"

namespace gltf_ibl_sampler_sys {

namespace {

/// The path's bytes as UTF-8 (invalid sequences replaced by U+FFFD); a NUL anywhere fails.
std::expected<std::string, Error> nul_terminated(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // The native side takes C strings, which would end at the first NUL and name a different file.
  if (bytes.find('\0') != std::string::npos) return std::unexpected(Error{PathContainsNul{path}});
  return tarven_utils::text::utf8_lossy(bytes);
}

}  // namespace

SampleOptions::SampleOptions(std::filesystem::path input) : input_path(std::move(input)) {}

// The position in the list is the code, so the order must follow the native result values; 10 and
// above give Unknown.
const char* result_name(std::uint32_t code) {
  static const char* const names[] = {"Success",          "VulkanInitializationFailed", "VulkanError",
                                      "InputPanoramaFileNotFound", "ShaderFileNotFound", "ShaderCompilationFailed",
                                      "FileNotFound",     "InvalidArgument",            "KtxError",
                                      "StbError"};
  return code < std::size(names) ? names[code] : "Unknown";
}

std::string Error::message() const {
  if (const auto* nul = std::get_if<PathContainsNul>(&kind))
    return fmt::format("path contains an interior NUL byte: {}", tarven_utils::text::utf8_lossy(nul->path.native()));
  const auto& failed = std::get<SamplerFailed>(kind);
  return fmt::format("{}: {}", result_name(failed.code), failed.message);
}

std::expected<void, Error> sample(const SampleOptions& options) {
  // Converted in this order; the first path holding a NUL fails before the next.
  const auto input = nul_terminated(options.input_path);
  if (!input) return std::unexpected(input.error());
  const auto cubemap = nul_terminated(options.output_cubemap_path);
  if (!cubemap) return std::unexpected(cubemap.error());
  const auto lut = nul_terminated(options.output_lut_path);
  if (!lut) return std::unexpected(lut.error());
  std::optional<std::string> cache;
  if (options.pipeline_cache_path) {
    auto converted = nul_terminated(*options.pipeline_cache_path);
    if (!converted) return std::unexpected(converted.error());
    cache = std::move(*converted);
  }

  // The struct only borrows the path pointers, so input, cubemap, lut and cache must stay alive
  // and unchanged until the native call returns.
  GltfIblSamplerOptions native{};
  native.input_path = input->c_str();
  native.output_cubemap_path = cubemap->c_str();
  native.output_lut_path = lut->c_str();
  native.distribution = static_cast<std::int32_t>(options.distribution);
  native.cubemap_resolution = options.cubemap_resolution;
  native.mip_level_count = options.mip_level_count;
  native.sample_count = options.sample_count;
  native.target_format = static_cast<std::int32_t>(options.target_format);
  native.lod_bias = options.lod_bias;
  native.debug = options.debug;
  // Without a cache path the flag is false and the pointer null; both derive from cache, so they
  // agree.
  native.pipeline_cache_enabled = cache.has_value();
  native.pipeline_cache_path = cache ? cache->c_str() : nullptr;

  const GltfIblSamplerStatus status = gltf_ibl_sampler_sample_safe(&native);
  if (status.result == 0) {
    gltf_ibl_sampler_free_error_message(status.message);
    return {};
  }
  // Results above 9 are folded into 7, InvalidArgument: a result of 12 is reported as 7, so
  // result_name has a name for it.
  const std::uint32_t code = status.result <= 9 && status.result != 7 ? status.result : 7;
  std::string message = "native sampler returned an error without a message";
  if (status.message) {
    message = tarven_utils::text::utf8_lossy(status.message);
    gltf_ibl_sampler_free_error_message(status.message);
  }
  return std::unexpected(Error{SamplerFailed{code, std::move(message)}});
}

}  // namespace gltf_ibl_sampler_sys
