/*
 * Bakes one panorama twice through the sampler binding, first with GGX and then with Lambertian
 * distribution, into fixed file names under one output directory. The first failure ends the run
 * and comes back as text, so the second bake starts only after the first one's cube map has been
 * checked. Files already written stay on disk after a failure.
 */
#include "tarven_ibl_baker/bake_map_strict.hpp"

#include <system_error>

#include <fmt/format.h>

#include "tarven_ibl_baker/gltf_ibl_sampler_sys.hpp"

namespace tarven_ibl_baker {

namespace {

/// Bakes one set and checks its cube-map file; the error is the bake's message.
std::expected<void, std::string> bake_set(const std::filesystem::path& input_path,
                                          const std::filesystem::path& cubemap_path,
                                          const std::filesystem::path& lut_path, std::uint32_t distribution,
                                          std::uint32_t sample_count) {
  gltf_ibl_sampler_sys::SampleOptions options(input_path);
  options.output_cubemap_path = cubemap_path;
  options.output_lut_path = lut_path;
  options.distribution = distribution;
  // 97 is VK_FORMAT_R16G16B16A16_SFLOAT; resolution and level count keep their default 0, meaning
  // automatic.
  options.target_format = 97;
  options.sample_count = sample_count;
  if (auto sampled = gltf_ibl_sampler_sys::sample(options); !sampled)
    return std::unexpected(
        fmt::format("failed to bake {} with glTF IBL Sampler: {}", cubemap_path.string(), sampled.error().message()));
  std::error_code error;
  // On failure this overload returns the largest uintmax_t rather than 0, so `error` has to be
  // tested before `size`. Only the cube map is checked, not the lookup table.
  const std::uintmax_t size = std::filesystem::file_size(cubemap_path, error);
  if (error) return std::unexpected(fmt::format("IBL bake did not produce {}: {}", cubemap_path.string(), error.message()));
  if (size == 0) return std::unexpected(fmt::format("IBL bake produced an empty file: {}", cubemap_path.string()));
  return {};
}

}  // namespace

std::expected<std::pair<std::filesystem::path, std::filesystem::path>, std::string> bake_map_strict(
    const std::filesystem::path& input_path, const std::filesystem::path& output_dir, std::uint32_t sample_count) {
  std::error_code error;
  std::filesystem::create_directories(output_dir, error);
  // A directory that already exists leaves `error` clear, so repeated runs into it pass.
  if (error)
    return std::unexpected(
        fmt::format("failed to create IBL output directory {}: {}", output_dir.string(), error.message()));
  const std::filesystem::path specular = output_dir / "specular.ktx2";
  const std::filesystem::path diffuse = output_dir / "diffuse.ktx2";
  if (auto baked = bake_set(input_path, specular, output_dir / "specular_brdf_lut.png", 1, sample_count); !baked)
    return std::unexpected(baked.error());
  if (auto baked = bake_set(input_path, diffuse, output_dir / "diffuse_brdf_lut.png", 0, sample_count); !baked)
    return std::unexpected(baked.error());
  // Diffuse comes first, the reverse of the baking order; both members have the same type, so a
  // swap would still compile.
  return std::pair{diffuse, specular};
}

}  // namespace tarven_ibl_baker
