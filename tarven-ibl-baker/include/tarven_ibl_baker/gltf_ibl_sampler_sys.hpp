#pragma once

// The binding over the sampler entry: options as owned paths and numbers, paths turned into
// NUL-terminated UTF-8 text, and the entry's outcome as a typed error.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace gltf_ibl_sampler_sys {

struct SampleOptions {
  /// The defaults: "outputCubeMap.ktx2" and "outputLUT.png", no pipeline cache, GGX,
  /// format 97, automatic resolution and levels, 1024 samples, no bias, no debug.
  explicit SampleOptions(std::filesystem::path input);

  std::filesystem::path input_path;
  std::filesystem::path output_cubemap_path = "outputCubeMap.ktx2";
  std::filesystem::path output_lut_path = "outputLUT.png";
  std::optional<std::filesystem::path> pipeline_cache_path;
  std::uint32_t distribution = 1;
  std::uint32_t target_format = 97;
  std::uint32_t cubemap_resolution = 0;
  std::uint32_t mip_level_count = 0;
  std::uint32_t sample_count = 1024;
  float lod_bias = 0.0f;
  bool debug = false;
};

struct PathContainsNul {
  std::filesystem::path path;
};

struct SamplerFailed {
  std::uint32_t code;
  std::string message;
};

struct Error {
  std::variant<PathContainsNul, SamplerFailed> kind;

  /// "path contains an interior NUL byte: {}", or "{}: {}" with the code's name and the
  /// message.
  std::string message() const;
};

/// The name of a result code ("Success" … "StbError"); "Unknown" past 9.
const char* result_name(std::uint32_t code);

/// Runs the sampler entry with these options.
std::expected<void, Error> sample(const SampleOptions& options);

}  // namespace gltf_ibl_sampler_sys
