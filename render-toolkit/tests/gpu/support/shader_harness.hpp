#pragma once

// Runs one full-screen fragment pipeline on small textures: inputs written with
// write_texture, the pass drawn into Rgba32Float targets, the targets read back.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/pipeline.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/texture.hpp"

namespace render_toolkit_test {

/// Texels in rows from the top, x fastest.
using Texels = std::vector<Eigen::Vector4f>;

/// A `size` × `size` texture of `format` that can be sampled, holding `bytes`.
std::shared_ptr<app_framework::render::TextureView> input_texture(app_framework::render::RenderDevice& device,
                                                                  app_framework::render::TextureFormat format,
                                                                  std::uint32_t size, std::span<const std::byte> bytes);
/// An Rgba32Float input.
std::shared_ptr<app_framework::render::TextureView> input_texture(app_framework::render::RenderDevice& device,
                                                                  std::uint32_t size, const Texels& texels);
/// A Depth32Float input.
std::shared_ptr<app_framework::render::TextureView> depth_texture(app_framework::render::RenderDevice& device,
                                                                  std::uint32_t size, const std::vector<float>& depths);

/// Draws the full-screen triangle through `descriptor` (its targets Rgba32Float) with
/// `group` at group 0 into `size` × `size` targets cleared to zero; their texels.
std::vector<Texels> draw_fullscreen(app_framework::render::RenderDevice& device,
                                    const app_framework::render::RenderPipelineDescriptor& descriptor,
                                    const std::shared_ptr<app_framework::render::BindGroup>& group,
                                    std::vector<std::uint32_t> dynamic_offsets, std::uint32_t size);

}  // namespace render_toolkit_test
