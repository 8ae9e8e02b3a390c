#pragma once

// The SSGI denoise passes and the final composition on the CPU, pixel by pixel. Each
// list-driven pass returns what it writes at p, or nothing where it leaves the pixel.
// Textures at cell resolution are ⌈w / s⌉ × ⌈h / s⌉.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "render_toolkit/ssgi/settings.hpp"
#include "support/ssgi_frame.hpp"

namespace render_toolkit_test::ssgi_ref {

/// The indirect spatial pass over the traced cells `noisy`.
Eigen::Vector4f spatial_indirect(const SsgiFrame& frame, const Texels& noisy, Eigen::Vector2i p);

struct SpatialReflection {
  std::optional<Eigen::Vector4f> value;
  /// The cell offsets drawn, in order, whether or not the sample counted.
  std::vector<Eigen::Vector2i> offsets;
};
/// The reflection spatial pass (glossy, or mirror) over the traced cells `noisy` and
/// their directions and inverse PDFs `rays`.
SpatialReflection spatial_reflection(const SsgiFrame& frame, const Texels& noisy, const Texels& rays,
                                     Eigen::Vector2i p, bool glossy);

struct TemporalInputs {
  Texels current, history, motion_vectors;
  std::vector<float> previous_depth;
};
/// The temporal pass of the class `class_bit`.
std::optional<Eigen::Vector4f> temporal(const SsgiFrame& frame, const TemporalInputs& in, std::uint32_t class_bit,
                                        Eigen::Vector2i p);

/// One bilateral pass of the class `class_bit` (the indirect class blurs alpha too).
std::optional<Eigen::Vector4f> bilateral(const SsgiFrame& frame, const Texels& input,
                                         const render_toolkit::ssgi::DenoiseParams& params, std::uint32_t class_bit,
                                         Eigen::Vector2i p);

struct Composition {
  Eigen::Vector4f ssgi = Eigen::Vector4f::Zero();
  float ssao = 0.0f;
};
/// The composition at p of a perspective view from the g-buffer, the frame's normals (as
/// the normal prepass holds them), the denoised irradiance and reflection.
Composition upsample(const SsgiFrame& frame, const std::vector<std::array<std::uint32_t, 4>>& gbuffer,
                     const Texels& irradiance, const Texels& reflection, Eigen::Vector2i p);

}  // namespace render_toolkit_test::ssgi_ref
