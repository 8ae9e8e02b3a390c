#pragma once

// The strict bake of one environment image into an output directory: the specular set
// ("specular.ktx2", "specular_brdf_lut.png", GGX) and then the diffuse set ("diffuse.ktx2",
// "diffuse_brdf_lut.png", Lambertian), each cube-map file checked to exist and not be empty.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace tarven_ibl_baker {

/// (diffuse cube-map path, specular cube-map path) on success; otherwise one of
/// "failed to create IBL output directory {}: {}", "failed to bake {} with glTF IBL
/// Sampler: {}", "IBL bake did not produce {}: {}" and "IBL bake produced an empty file: {}".
std::expected<std::pair<std::filesystem::path, std::filesystem::path>, std::string> bake_map_strict(
    const std::filesystem::path& input_path, const std::filesystem::path& output_dir, std::uint32_t sample_count);

}  // namespace tarven_ibl_baker
