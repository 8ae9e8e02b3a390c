#ifndef TARVEN_IBL_BAKER_GLTF_IBL_SAMPLER_H
#define TARVEN_IBL_BAKER_GLTF_IBL_SAMPLER_H

/* The sampler entry: a plain options record in, a result code with a heap message out.
 * It never lets an exception escape; every message it returns is released with
 * gltf_ibl_sampler_free_error_message. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 Success, 1 VulkanInitializationFailed, 2 VulkanError, 3 InputPanoramaFileNotFound,
 * 4 ShaderFileNotFound, 5 ShaderCompilationFailed, 6 FileNotFound, 7 InvalidArgument,
 * 8 KtxError, 9 StbError. */
typedef uint32_t GltfIblSamplerResult;

typedef struct GltfIblSamplerOptions {
  const char* input_path;
  const char* output_cubemap_path;
  const char* output_lut_path;
  int32_t distribution; /* 0 Lambertian, 1 GGX, 2 Charlie */
  uint32_t cubemap_resolution; /* 0: automatic */
  uint32_t mip_level_count;    /* 0: automatic */
  uint32_t sample_count;
  int32_t target_format; /* VkFormat 37, 97 or 109 */
  float lod_bias;
  bool debug;
  bool pipeline_cache_enabled;
  const char* pipeline_cache_path;
} GltfIblSamplerOptions;

typedef struct GltfIblSamplerStatus {
  GltfIblSamplerResult result;
  char* message; /* null exactly when result is 0 */
} GltfIblSamplerStatus;

__attribute__((visibility("default"))) GltfIblSamplerStatus gltf_ibl_sampler_sample_safe(
    const GltfIblSamplerOptions* options);

/* Frees a message of the entry; null and the static fallback text are ignored. */
__attribute__((visibility("default"))) void gltf_ibl_sampler_free_error_message(char* message);

#ifdef __cplusplus
}
#endif

#endif
