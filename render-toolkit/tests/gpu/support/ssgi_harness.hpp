#pragma once

// Runs the SSGI compute shaders on small inputs: textures and buffers the test fills,
// the common group (view records, sample data, settings) from CPU values, one dispatch,
// and read-backs as floats or words.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <Eigen/Core>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/texture.hpp"
#include "app_framework/render/view.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "render_toolkit/ssgi/settings.hpp"

namespace render_toolkit_test {

/// What the common group (set 1) holds.
struct SsgiCommon {
  app_framework::render::ViewUniform view;
  app_framework::render::PreviousViewData view_prev;
  render_toolkit::ssgi::SampleData sample_data;
  render_toolkit::ssgi::ScreenSpaceGlobalIllumination settings;
};

/// Identity matrices, the viewport at the origin and the settings' target and viewport
/// sizes (w, h, 1/w, 1/h) of a `width` × `height` view.
SsgiCommon ssgi_common(std::uint32_t width, std::uint32_t height);

std::shared_ptr<app_framework::render::BindGroup> ssgi_common_group(
    app_framework::render::RenderDevice& device, const render_toolkit::ssgi::ScreenSpaceGiPipelines& layouts,
    const SsgiCommon& common);

/// The pipeline of the table labelled `label` (and, where labels repeat, with `def`),
/// made at once.
std::shared_ptr<app_framework::render::Pipeline> ssgi_pipeline(
    app_framework::render::RenderDevice& device, const render_toolkit::ssgi::ScreenSpaceGiPipelines& layouts,
    std::string_view label, std::string_view def = {});

inline constexpr std::uint32_t sampled_and_stored =
    app_framework::render::TextureUsage::TextureBinding | app_framework::render::TextureUsage::StorageBinding |
    app_framework::render::TextureUsage::CopySrc | app_framework::render::TextureUsage::CopyDst;
inline constexpr std::uint32_t sampled_input =
    app_framework::render::TextureUsage::TextureBinding | app_framework::render::TextureUsage::CopyDst;

/// A 2-D texture, mip 0 filled with `contents` when given (rows packed).
std::shared_ptr<app_framework::render::Texture> ssgi_texture(app_framework::render::RenderDevice& device,
                                                             app_framework::render::TextureFormat format,
                                                             std::uint32_t width, std::uint32_t height,
                                                             std::uint32_t mips = 1,
                                                             std::uint32_t usage = sampled_and_stored,
                                                             std::span<const std::byte> contents = {});
/// One mip of the texture.
std::shared_ptr<app_framework::render::TextureView> mip_view(const std::shared_ptr<app_framework::render::Texture>& t,
                                                             std::uint32_t mip);

/// The texels of one mip of a float texture (R16Float, R32Float, Rgba16Float or
/// Rgba32Float) as RGBA, absent channels 0; rows from the top, x fastest.
std::vector<Eigen::Vector4f> read_texels(app_framework::render::RenderDevice& device,
                                         const std::shared_ptr<app_framework::render::Texture>& texture,
                                         std::uint32_t mip = 0);

/// A storage buffer holding `words`, readable back.
std::shared_ptr<app_framework::render::Buffer> word_buffer(app_framework::render::RenderDevice& device,
                                                           const std::vector<std::uint32_t>& words);
std::vector<std::uint32_t> read_words(app_framework::render::RenderDevice& device,
                                      const std::shared_ptr<app_framework::render::Buffer>& buffer);

/// One dispatch of `x` × `y` × `z` workgroups with `groups` at sets 0, 1, …, waited for.
void dispatch(app_framework::render::RenderDevice& device,
              const std::shared_ptr<app_framework::render::Pipeline>& pipeline,
              const std::vector<app_framework::render::BoundGroup>& groups, std::uint32_t x, std::uint32_t y = 1,
              std::uint32_t z = 1);

/// The common group's dynamic offsets (all 0).
inline const std::vector<std::uint32_t> common_offsets{0, 0, 0, 0};

}  // namespace render_toolkit_test
