/*
 * Runs a shader once over a small square target and returns what it wrote as float texels. Inputs
 * are uploaded by input_texture or depth_texture, and the caller binds them in the group passed to
 * draw_fullscreen. That function creates the pipeline and its own targets for each call, submits
 * the draw and then reads each target back.
 */
#include "support/shader_harness.hpp"

#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/transfer.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;

std::shared_ptr<TextureView> input_texture(RenderDevice& device, TextureFormat format, std::uint32_t size,
                                           std::span<const std::byte> bytes) {
  // bytes must hold size × size tightly packed texels of the given format; the overloads below
  // supply 16 bytes per texel for colour and 4 for depth.
  auto texture = Texture::create(device, {"shader input", {size, size, 1}, 1, format,
                                          TextureUsage::TextureBinding | TextureUsage::CopyDst});
  write_texture(device, texture, 0, 0, bytes);
  return TextureView::create(texture);
}

std::shared_ptr<TextureView> input_texture(RenderDevice& device, std::uint32_t size, const Texels& texels) {
  return input_texture(device, TextureFormat::Rgba32Float, size, std::as_bytes(std::span(texels)));
}

std::shared_ptr<TextureView> depth_texture(RenderDevice& device, std::uint32_t size, const std::vector<float>& depths) {
  return input_texture(device, TextureFormat::Depth32Float, size, std::as_bytes(std::span(depths)));
}

std::vector<Texels> draw_fullscreen(RenderDevice& device, const RenderPipelineDescriptor& descriptor,
                                    const std::shared_ptr<BindGroup>& group, std::vector<std::uint32_t> dynamic_offsets,
                                    std::uint32_t size) {
  auto pipeline = Pipeline::create_render(device, descriptor);
  if (!pipeline) tarven_utils::fault(pipeline.error().message());
  std::vector<std::shared_ptr<Texture>> targets;
  RenderPassDescriptor pass_descriptor{descriptor.label, {}, std::nullopt};
  for (std::size_t i = 0; i < descriptor.targets.size(); ++i) {
    // The targets are created as Rgba32Float whatever the descriptor says, so the pipeline's
    // targets have to declare that format too.
    targets.push_back(Texture::create(device, {"shader output", {size, size, 1}, 1, TextureFormat::Rgba32Float,
                                               TextureUsage::RenderAttachment | TextureUsage::CopySrc}));
    // Attachments follow the order of descriptor.targets, so element i of the result is the
    // shader's output at location i.
    pass_descriptor.color_attachments.push_back({TextureView::create(targets.back()), ClearRgba{}, true});
  }
  CommandEncoder encoder(device, descriptor.label);
  {
    // The inner scope destroys the pass before the encoder is finished.
    RenderPass pass = encoder.begin_render_pass(std::move(pass_descriptor));
    pass.set_pipeline(*pipeline);
    pass.set_bind_group(0, group, std::move(dynamic_offsets));
    pass.draw(3);
    pass.end();
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  // Submission has to precede the reads below, which would otherwise find targets that nothing has
  // drawn to.
  device.submit(std::move(commands));
  std::vector<Texels> out;
  for (const auto& target : targets) {
    const std::vector<std::byte> raw = read_texture(device, target);
    // Assumes rows without padding, so texel (x, y) is element y * size + x.
    Texels texels(std::size_t{size} * size);
    for (std::size_t i = 0; i < texels.size(); ++i) {
      float rgba[4];
      std::memcpy(rgba, raw.data() + i * sizeof rgba, sizeof rgba);
      texels[i] = Eigen::Vector4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    out.push_back(std::move(texels));
  }
  return out;
}

}  // namespace render_toolkit_test
