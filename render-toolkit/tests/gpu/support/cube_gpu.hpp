#pragma once

// Helpers of the environment tests: cube textures filled and read back as float texels,
// a pipeline and pass run on the test device, and the CPU forms of the prefilter's
// direction and sampling rules.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/texture.hpp"

namespace render_toolkit_test {

using Texel = std::array<float, 4>;
/// A texel's value from its mip, face (layer) and texel centre.
using TexelFunction = std::function<Texel(std::uint32_t mip, std::uint32_t face, std::uint32_t x, std::uint32_t y)>;

/// A 6-layer RGBA16F texture of `size`² with `mips` levels.
std::shared_ptr<app_framework::render::Texture> cube_texture(app_framework::render::RenderDevice& device,
                                                             std::uint32_t size, std::uint32_t mips,
                                                             std::uint32_t usage);
/// An empty RGBA16F cube image asset of `size`² with `mips` levels, as the texture loader
/// makes the prefilter's targets (plus copy-source usage, to read it back).
app_framework::asset::Handle<app_framework::image::Image> target_cube_image(app_framework::app::App& app,
                                                                            std::uint32_t size, std::uint32_t mips);
/// Writes every texel of every mip and layer of an RGBA16F or RGBA32F texture.
void fill(app_framework::render::RenderDevice& device, const std::shared_ptr<app_framework::render::Texture>& texture,
          const TexelFunction& texel);
/// The texels of one mip and layer of an RGBA16F or RGBA32F texture, rows in order.
std::vector<Texel> read_texels(app_framework::render::RenderDevice& device,
                               const std::shared_ptr<app_framework::render::Texture>& texture, std::uint32_t mip,
                               std::uint32_t layer);

/// A pipeline made at once; faults (failing the test) when it cannot be made.
std::shared_ptr<app_framework::render::Pipeline> render_pipeline(app_framework::render::RenderDevice& device,
                                                                 const app_framework::render::RenderPipelineDescriptor& d);
std::shared_ptr<app_framework::render::Pipeline> compute_pipeline(app_framework::render::RenderDevice& device,
                                                                  const app_framework::render::ComputePipelineDescriptor& d);
/// Records `record` into an encoder, submits it and waits.
void run(app_framework::render::RenderDevice& device,
         const std::function<void(app_framework::render::CommandEncoder&)>& record);
/// A full-screen draw of `pipeline` with `group` into `target`.
void draw_fullscreen(app_framework::render::CommandEncoder& encoder,
                     const std::shared_ptr<app_framework::render::Pipeline>& pipeline,
                     const std::shared_ptr<app_framework::render::BindGroup>& group,
                     std::shared_ptr<app_framework::render::TextureView> target);
std::shared_ptr<app_framework::render::Buffer> uniform(app_framework::render::RenderDevice& device, const void* data,
                                                       std::size_t size);

// CPU forms of the prefilter's rules.
/// The direction through `uv` of face `face` (+X, −X, +Y, −Y, +Z, −Z).
Eigen::Vector3f face_direction(std::uint32_t face, Eigen::Vector2f uv);
/// Columns T, B, N.
Eigen::Matrix3f tangent_frame(const Eigen::Vector3f& n);
Eigen::Vector2f hammersley(std::uint32_t i, std::uint32_t n);
/// The face and uv a direction lands on (the major axis picks the face).
std::pair<std::uint32_t, Eigen::Vector2f> face_uv(const Eigen::Vector3f& direction);

/// Whether every channel of `actual` is within `relative` of `expected` (relative to the
/// larger of |expected| and `floor`).
::testing::AssertionResult near_texel(const Texel& actual, const Texel& expected, float relative, float floor = 1e-2f);

}  // namespace render_toolkit_test
