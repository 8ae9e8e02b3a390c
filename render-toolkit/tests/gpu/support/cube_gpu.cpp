/*
 * Builds cube textures, moves texels between CPU floats and GPU bytes, records small submissions,
 * and does direction and sampling maths on the CPU. fill and read_texels share one byte layout:
 * tightly packed rows of RGBA texels, 8 bytes each for Rgba16Float and 16 for any other format.
 * run returns after waiting for its submission, so a read-back can follow it directly.
 * face_direction and face_uv undo each other away from face edges, so their face order and axis
 * signs have to change together.
 */
#include "cube_gpu.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/render/transfer.hpp"

namespace render_toolkit_test {

using namespace app_framework::render;

std::shared_ptr<Texture> cube_texture(RenderDevice& device, std::uint32_t size, std::uint32_t mips, std::uint32_t usage) {
  return Texture::create(device, {"test cube", {size, size, 6}, mips, TextureFormat::Rgba16Float, usage});
}

app_framework::asset::Handle<app_framework::image::Image> target_cube_image(app_framework::app::App& app,
                                                                            std::uint32_t size, std::uint32_t mips) {
  app_framework::image::Image image;
  image.width = image.height = size;
  image.layers = 6;
  image.mip_level_count = mips;
  image.format = TextureFormat::Rgba16Float;
  image.view_dimension = TextureViewDimension::Cube;
  image.texture_usage = TextureUsage::CopyDst | TextureUsage::CopySrc | TextureUsage::TextureBinding | TextureUsage::StorageBinding;
  return app.world().resource<app_framework::asset::Assets<app_framework::image::Image>>().add(std::move(image));
}

void fill(RenderDevice& device, const std::shared_ptr<Texture>& texture, const TexelFunction& texel) {
  const bool half = texture->descriptor().format == TextureFormat::Rgba16Float;
  for (std::uint32_t mip = 0; mip < texture->mips(); ++mip)
    for (std::uint32_t layer = 0; layer < texture->layers(); ++layer) {
      const std::uint32_t w = texture->width(mip), h = texture->height(mip);
      // Sized per mip, since each level has its own width and height. In a half-float level 4
      // texels wide, texel (1, 2) starts at byte (2 * 4 + 1) * 8 = 72.
      std::vector<std::byte> bytes(static_cast<std::size_t>(w) * h * (half ? 8 : 16));
      for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          const Texel t = texel(mip, layer, x, y);
          const std::size_t at = (static_cast<std::size_t>(y) * w + x) * (half ? 8 : 16);
          for (int c = 0; c < 4; ++c) {
            if (half) {
              // The member x holds the raw 16 bits of the half, which is what the texture stores.
              const std::uint16_t bits = Eigen::half(t[c]).x;
              std::memcpy(bytes.data() + at + 2 * c, &bits, 2);
            } else {
              std::memcpy(bytes.data() + at + 4 * c, &t[c], 4);
            }
          }
        }
      write_texture(device, texture, mip, layer, bytes);
    }
}

std::vector<Texel> read_texels(RenderDevice& device, const std::shared_ptr<Texture>& texture, std::uint32_t mip,
                               std::uint32_t layer) {
  const bool half = texture->descriptor().format == TextureFormat::Rgba16Float;
  const std::vector<std::byte> bytes = read_texture(device, texture, mip, layer);
  // The count comes from the byte length, so the mip's dimensions are not needed here.
  std::vector<Texel> texels(bytes.size() / (half ? 8 : 16));
  for (std::size_t i = 0; i < texels.size(); ++i)
    for (int c = 0; c < 4; ++c) {
      if (half) {
        std::uint16_t bits;
        std::memcpy(&bits, bytes.data() + 8 * i + 2 * c, 2);
        // Reinterprets the bits rather than converting the integer: 0x3C00 becomes 1.0, not 15360.
        texels[i][c] = static_cast<float>(Eigen::numext::bit_cast<Eigen::half>(bits));
      } else {
        std::memcpy(&texels[i][c], bytes.data() + 16 * i + 4 * c, 4);
      }
    }
  return texels;
}

std::shared_ptr<Pipeline> render_pipeline(RenderDevice& device, const RenderPipelineDescriptor& d) {
  auto made = Pipeline::create_render(device, d);
  // ADD_FAILURE does not stop the test, so the caller goes on with a null pipeline and has to
  // check for it before use.
  if (!made) ADD_FAILURE() << made.error().message();
  return made ? *made : nullptr;
}

std::shared_ptr<Pipeline> compute_pipeline(RenderDevice& device, const ComputePipelineDescriptor& d) {
  auto made = Pipeline::create_compute(device, d);
  if (!made) ADD_FAILURE() << made.error().message();
  return made ? *made : nullptr;
}

void run(RenderDevice& device, const std::function<void(CommandEncoder&)>& record) {
  CommandEncoder encoder(device, "environment test");
  record(encoder);
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  device.wait_for(device.submit(std::move(commands)));
}

void draw_fullscreen(CommandEncoder& encoder, const std::shared_ptr<Pipeline>& pipeline,
                     const std::shared_ptr<BindGroup>& group, std::shared_ptr<TextureView> target) {
  RenderPass pass = encoder.begin_render_pass({"test face", {{std::move(target), ClearRgba{}, true}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // No vertex buffer is bound, so the vertex shader has to derive a covering triangle from the
  // three vertex indices.
  pass.draw(3);
  pass.end();
}

std::shared_ptr<Buffer> uniform(RenderDevice& device, const void* data, std::size_t size) {
  auto buffer = Buffer::create(device, {"test uniform", size, BufferUsage::Uniform | BufferUsage::CopyDst});
  // data must point to at least size readable bytes, already laid out as the shader's uniform
  // block expects.
  write_buffer(device, buffer, 0, std::span(static_cast<const std::byte*>(data), size));
  return buffer;
}

// Maps uv from [0, 1] to [-1, 1] on the face plane, then normalises. Face 0 with uv (0.75, 0.5)
// gives s = (0.5, 0) and the direction of (1, 0, -0.5). face indexes the table unchecked, so it
// must be 0 to 5.
Eigen::Vector3f face_direction(std::uint32_t face, Eigen::Vector2f uv) {
  const Eigen::Vector2f s = 2.0f * uv - Eigen::Vector2f::Ones();
  const Eigen::Vector3f d[6] = {{1, -s.y(), -s.x()}, {-1, -s.y(), s.x()}, {s.x(), 1, s.y()},
                                {s.x(), -1, -s.y()}, {s.x(), -s.y(), 1}, {-s.x(), -s.y(), -1}};
  return d[face].normalized();
}

Eigen::Matrix3f tangent_frame(const Eigen::Vector3f& n) {
  Eigen::Vector3f b = Eigen::Vector3f::UnitY();
  const float up = n.dot(b);
  // Near the poles n is parallel to Y and the cross product below would vanish, so Z or -Z takes
  // over as helper. The test against 1 relies on n being unit length. For n = +Y the frame becomes
  // t = -X, b = +Z.
  if (1.0f - std::abs(up) <= 1e-7f) b = up > 0 ? Eigen::Vector3f::UnitZ() : Eigen::Vector3f(-Eigen::Vector3f::UnitZ());
  const Eigen::Vector3f t = b.cross(n).normalized();
  // The helper was only roughly perpendicular to n; recomputing b makes the frame orthonormal and
  // right-handed, with t × b = n.
  b = n.cross(t).normalized();
  Eigen::Matrix3f frame;
  frame << t, b, n;
  return frame;
}

// Pairs i / n with the bits of i mirrored about the binary point. The swaps exchange halves,
// bytes, nibbles, bit pairs and single bits, and the last factor is 2^-32. For i = 1, n = 4 the
// reversed word is 0x80000000, giving (0.25, 0.5). n must not be zero.
Eigen::Vector2f hammersley(std::uint32_t i, std::uint32_t n) {
  std::uint32_t r = i;
  r = (r << 16) | (r >> 16);
  r = ((r & 0x00ff00ffu) << 8) | ((r & 0xff00ff00u) >> 8);
  r = ((r & 0x0f0f0f0fu) << 4) | ((r & 0xf0f0f0f0u) >> 4);
  r = ((r & 0x33333333u) << 2) | ((r & 0xccccccccu) >> 2);
  r = ((r & 0x55555555u) << 1) | ((r & 0xaaaaaaaau) >> 1);
  return {static_cast<float>(i) / static_cast<float>(n), static_cast<float>(r) * 2.3283064365386963e-10f};
}

std::pair<std::uint32_t, Eigen::Vector2f> face_uv(const Eigen::Vector3f& d) {
  const Eigen::Vector3f a = d.cwiseAbs();
  std::uint32_t face;
  Eigen::Vector2f s;
  // Ties go to X before Y and Y before Z, so (1, 1, 0) lands on face 0. Dividing by the major
  // component cancels the length, so d need not be normalised but must not be zero: (2, 0, -1)
  // gives face 0, s = (0.5, 0) and uv (0.75, 0.5).
  if (a.x() >= a.y() && a.x() >= a.z()) {
    face = d.x() > 0 ? 0 : 1;
    s = d.x() > 0 ? Eigen::Vector2f(-d.z(), -d.y()) : Eigen::Vector2f(d.z(), -d.y());
    s /= a.x();
  } else if (a.y() >= a.z()) {
    face = d.y() > 0 ? 2 : 3;
    s = d.y() > 0 ? Eigen::Vector2f(d.x(), d.z()) : Eigen::Vector2f(d.x(), -d.z());
    s /= a.y();
  } else {
    face = d.z() > 0 ? 4 : 5;
    s = d.z() > 0 ? Eigen::Vector2f(d.x(), -d.y()) : Eigen::Vector2f(-d.x(), -d.y());
    s /= a.z();
  }
  return {face, (s + Eigen::Vector2f::Ones()) * 0.5f};
}

::testing::AssertionResult near_texel(const Texel& actual, const Texel& expected, float relative, float floor) {
  // The floor keeps the tolerance from shrinking to nothing near zero: with relative 0.01 and
  // floor 0.01, an expected 0 still allows a difference of 0.0001.
  for (int c = 0; c < 4; ++c)
    if (std::abs(actual[c] - expected[c]) > relative * std::max(std::abs(expected[c]), floor))
      return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                                           << actual[3] << ") is not within " << relative << " of (" << expected[0]
                                           << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace render_toolkit_test
