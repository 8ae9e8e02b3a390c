/*
 * Checks each prefilter shader by itself, without the plugin or an app, against the same formula
 * worked out on the CPU. A test fills a source texture with a known function, runs one shader over
 * the six faces with a bind group and uniforms for each, reads the target back and compares
 * texels. The first test ties the shader's face directions to the CPU helper's, and the other
 * comparisons rest on that agreement. The references repeat the shaders' sums, so a change to a
 * sample count, weight or lod rule has to be made on both sides.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "app_framework/render/fullscreen.hpp"
#include "app_framework/render/sampler.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "render_toolkit/env_prefilter/env_prefilter.hpp"
#include "support/cube_gpu.hpp"

namespace render_toolkit_test {
namespace {

using app_framework_testing::GpuTest;
using namespace app_framework::render;
using render_toolkit::env_prefilter::FaceUniforms;
using render_toolkit::env_prefilter::SpecularUniforms;

constexpr float pi = std::numbers::pi_v<float>;
// CopySrc is in all three sets so that texels can be read back. Sources are filled by copies,
// drawn targets take fullscreen passes and stored targets take compute writes.
constexpr std::uint32_t sampled = TextureUsage::TextureBinding | TextureUsage::CopyDst | TextureUsage::CopySrc;
constexpr std::uint32_t drawn = TextureUsage::RenderAttachment | TextureUsage::CopySrc;
constexpr std::uint32_t stored = TextureUsage::StorageBinding | TextureUsage::CopySrc;

// t is not clamped; the callers pass fractions from 0 up to 1.
Texel mix(const Texel& a, const Texel& b, float t) {
  Texel out;
  for (int c = 0; c < 4; ++c) out[c] = a[c] + (b[c] - a[c]) * t;
  return out;
}

/// A smooth environment: each channel an affine function of the direction, scaled per mip.
Texel smooth(const Eigen::Vector3f& d, std::uint32_t mip = 0) {
  // The scale makes a read from the wrong mip visible: it is 1 at mip 0, 1.5 at mip 2 and 2 at mip
  // 4, so red at d.x = 0 goes from 0.6 to 1.2. Within a mip the function changes gently and
  // linearly with the direction, so a filtered read stays close to the function itself and the
  // references can evaluate it in place of a texture.
  const float s = 1.0f + 0.25f * static_cast<float>(mip);
  return {s * (0.6f + 0.3f * d.x()), s * (0.5f + 0.2f * d.y() - 0.1f * d.z()), s * (0.4f + 0.3f * d.z()), 1.0f};
}

/// Fills a cube with `smooth` at its texel centres, mip by mip.
void fill_smooth(RenderDevice& device, const std::shared_ptr<Texture>& cube) {
  fill(device, cube, [&](std::uint32_t mip, std::uint32_t face, std::uint32_t x, std::uint32_t y) {
    // The width of this mip, not of the cube: at mip 4 of a 256 cube n is 16, and the first texel
    // centre lies at 0.5 / 16 = 0.03125.
    const float n = static_cast<float>(cube->width(mip));
    return smooth(face_direction(face, {(static_cast<float>(x) + 0.5f) / n, (static_cast<float>(y) + 0.5f) / n}), mip);
  });
}

/// `smooth` between mips as trilinear filtering reads it at level `lod`.
Texel smooth_at(const Eigen::Vector3f& d, float lod, std::uint32_t mips) {
  // With 5 mips, lod 1.5 blends mips 1 and 2 equally, a scale of 1.375. A lod of 5.3 is clamped to
  // 4, where `above` is held at 4 as well, so no mip past the last is read.
  const float clamped = std::clamp(lod, 0.0f, static_cast<float>(mips - 1));
  const auto below = static_cast<std::uint32_t>(std::floor(clamped));
  const std::uint32_t above = std::min(below + 1, mips - 1);
  return mix(smooth(d, below), smooth(d, above), clamped - static_cast<float>(below));
}

// The mipmap filter must be linear too: the specular shader asks for fractional lods, and
// smooth_at() blends two mips for them.
std::shared_ptr<Sampler> linear_sampler(RenderDevice& device) {
  SamplerDescriptor d;
  d.mag_filter = d.min_filter = d.mipmap_filter = FilterMode::Linear;
  return Sampler::create(device, d);
}

// A plain 2D view of one mip and one array layer, the layer being the face. Render passes and
// storage bindings write through it, while sources are read through cube views.
std::shared_ptr<TextureView> face_view(const std::shared_ptr<Texture>& texture, std::uint32_t mip, std::uint32_t face) {
  return TextureView::create(texture, {"face", TextureViewDimension::D2, mip, 1, face, 1});
}

class EnvPrefilterShaders : public GpuTest {
protected:
  /// The convolution layout and a pipeline of `module` on it.
  std::shared_ptr<Pipeline> convolution(const char* module, const char* entry) {
    // Kept in the member because convolve() builds its bind groups from it, so this has to run
    // before convolve(). The binding numbers must match those used there: source, sampler,
    // uniforms, target.
    layout = BindGroupLayout::create(device(), "convolution",
                                     {{0, ShaderStages::Compute, SampledTextureBinding{}},
                                      {1, ShaderStages::Compute, SamplerBinding{}},
                                      {2, ShaderStages::Compute, UniformBufferBinding{}},
                                      {3, ShaderStages::Compute, StorageTextureBinding{}}});
    return compute_pipeline(device(), {module, {{layout}}, {std::string("render_toolkit/env_prefilter/") + module, entry, {"COMPUTE_PATH"}}});
  }
  /// Runs a convolution pipeline over every face of mip `mip` of `target` from `source`.
  void convolve(const std::shared_ptr<Pipeline>& pipeline, const std::shared_ptr<Texture>& source,
                const std::shared_ptr<Texture>& target, SpecularUniforms u) {
    auto cube = TextureView::create(source, {"source", TextureViewDimension::Cube});
    auto sampler = linear_sampler(device());
    run(device(), [&](CommandEncoder& encoder) {
      ComputePass pass = encoder.begin_compute_pass();
      pass.set_pipeline(pipeline);
      for (std::uint32_t face = 0; face < 6; ++face) {
        // `u` is a copy, so the caller's face_index is overwritten here. Each face gets its own
        // uniform data and bind group, because all six dispatches are recorded before any of them
        // runs.
        u.face_index = face;
        pass.set_bind_group(0, BindGroup::create(device(), "convolution", layout,
                                                 {{0, cube}, {1, sampler}, {2, BufferBinding{uniform(device(), &u, sizeof u)}},
                                                  {3, face_view(target, u.mip_level, face)}}));
        // Rounds up to whole groups of 8 texels: a face of 16 takes 2 groups each way, and a face
        // of 2 still takes (2 + 7) / 8 = 1 where plain division would give none.
        const std::uint32_t groups = (u.face_size + 7) / 8;
        pass.dispatch_workgroups(groups, groups, 1);
      }
    });
  }
  // Null until convolution() sets it; a later call replaces it.
  std::shared_ptr<BindGroupLayout> layout;
};

TEST_F(EnvPrefilterShaders, FaceDirectionsPointThroughTexelCentresOfEachFace) {
  constexpr std::uint32_t n = 4;
  auto layout = BindGroupLayout::create(device(), "directions", {{0, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = compute_pipeline(
      device(), {"directions", {{layout}, PushConstantRange{ShaderStages::Compute, 4}},
                 {"render_toolkit_tests/face_directions", "face_directions", {}}});
  ASSERT_TRUE(pipeline);
  // Each direction takes 16 bytes, four floats of which the first three are used: 6 × 4 × 4 × 16 =
  // 1536 bytes.
  auto buffer = Buffer::create(device(), {"directions", 6 * n * n * 16, BufferUsage::Storage | BufferUsage::CopySrc});
  run(device(), [&](CommandEncoder& encoder) {
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline);
    pass.set_push_constants(0, std::as_bytes(std::span(&n, 1)));
    pass.set_bind_group(0, BindGroup::create(device(), "directions", layout, {{0, BufferBinding{buffer}}}));
    pass.dispatch_workgroups(1, 1, 6);
  });
  std::vector<float> d(6 * n * n * 4);
  std::memcpy(d.data(), read_buffer(device(), buffer, 0, d.size() * 4).data(), d.size() * 4);
  auto at = [&](std::uint32_t face, std::uint32_t x, std::uint32_t y) {
    // Faces, then rows, then columns, four floats each. The last texel, at(5, 3, 3), starts at 4 ×
    // 95 = 380 of the 384 floats.
    const std::size_t i = 4 * ((face * n + y) * n + x);
    return Eigen::Vector3f(d[i], d[i + 1], d[i + 2]);
  };
  // The outermost of 4 texel centres lies at 0.125, which is 0.75 on a face spanning -1 to 1. The
  // two corners below are written out by hand, so they pin the orientation of faces 0 and 5
  // without the helper; the loop then holds the helper to the shader for all faces.
  const float e = 1.0f - 1.0f / n;
  EXPECT_TRUE(at(0, 0, 0).isApprox(Eigen::Vector3f(1, e, e).normalized(), 1e-6f)) << at(0, 0, 0).transpose();
  EXPECT_TRUE(at(5, n - 1, n - 1).isApprox(Eigen::Vector3f(-e, -e, -1).normalized(), 1e-6f)) << at(5, n - 1, n - 1).transpose();
  for (std::uint32_t face = 0; face < 6; ++face)
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x) {
        const Eigen::Vector2f uv((x + 0.5f) / n, (y + 0.5f) / n);
        EXPECT_TRUE(at(face, x, y).isApprox(face_direction(face, uv), 1e-6f)) << face << " " << x << " " << y;
        // The way back, from direction to face and uv, must land on the same texel. Otherwise a
        // cube drawn with these directions would be sampled in other places than it was written.
        const auto [back_face, back_uv] = face_uv(at(face, x, y));
        EXPECT_EQ(back_face, face) << "the face the sampler reads is the face drawn";
        EXPECT_TRUE(back_uv.isApprox(uv, 1e-5f));
      }
}

/// The equirectangular conversion of `source` (RGBA32F, w × h) into 8² faces.
std::vector<std::vector<Texel>> equirect_faces(RenderDevice& device, std::uint32_t w, std::uint32_t h,
                                               const std::function<Texel(std::uint32_t, std::uint32_t)>& texel) {
  auto source = Texture::create(device, {"equirect", {w, h, 1}, 1, TextureFormat::Rgba32Float, sampled});
  fill(device, source, [&](std::uint32_t, std::uint32_t, std::uint32_t x, std::uint32_t y) { return texel(x, y); });
  // No sampler is bound, so the shader has to load texels and blend them itself; wrapping and
  // clamping at the borders come from its own arithmetic.
  auto layout = BindGroupLayout::create(device, "equirect", {{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                                              {1, ShaderStages::Fragment, UniformBufferBinding{}}});
  RenderPipelineDescriptor d;
  d.layout.bind_group_layouts = {layout};
  d.vertex = fullscreen_vertex_shader();
  d.fragment = ShaderSource{"render_toolkit/env_prefilter/equirect_to_cubemap", "equirect_to_cubemap_fragment", {"FRAGMENT_PATH"}};
  // Half floats carry about 11 significant bits, so near 1 a stored value can be off by roughly
  // 0.0005. The tolerance of 2e-3 leaves room for that.
  d.targets = {{TextureFormat::Rgba16Float, BlendMode::Replace}};
  auto pipeline = render_pipeline(device, d);
  auto cube = cube_texture(device, 8, 1, drawn);
  run(device, [&](CommandEncoder& encoder) {
    for (std::uint32_t face = 0; face < 6; ++face) {
      // The last two fields carry the source's width and height here. The downsampling test passes
      // a mip number and 0 in the same places.
      const FaceUniforms u{face, 8, w, h};
      auto group = BindGroup::create(device, "equirect", layout,
                                     {{0, TextureView::create(source)}, {1, BufferBinding{uniform(device, &u, sizeof u)}}});
      draw_fullscreen(encoder, pipeline, group, face_view(cube, 0, face));
    }
  });
  std::vector<std::vector<Texel>> faces;
  for (std::uint32_t face = 0; face < 6; ++face) faces.push_back(read_texels(device, cube, 0, face));
  return faces;
}

/// The equirectangular lookup of direction d: bilinear, columns wrapping, rows clamped.
Texel equirect_reference(const Eigen::Vector3f& d, std::uint32_t w, std::uint32_t h,
                         const std::function<Texel(std::uint32_t, std::uint32_t)>& texel) {
  // Direction -X falls on the middle column (u = 0.5), +Z on 0.75, and +X on the seam where u = 0
  // and u = 1 meet.
  const float u = 0.5f + 0.5f * std::atan2(d.z(), -d.x()) / pi;
  // v runs from 0 at +Y to 1 at -Y. The clamp matters because rounding can push a unit vector's y
  // just past 1, where acos gives NaN.
  const float v = std::acos(std::clamp(d.y(), -1.0f, 1.0f)) / pi;
  // Subtracting 0.5 moves to coordinates in which texel centres are whole numbers. With w = 16, u
  // = 0.5 gives px = 7.5, an equal blend of columns 7 and 8; u = 0 gives -0.5, a blend of columns
  // -1 and 0.
  const float px = u * w - 0.5f, py = v * h - 0.5f;
  const float fx = std::floor(px), fy = std::floor(py);
  auto at = [&](int x, int y) {
    // C++ keeps the sign of the dividend in %, so -1 % 16 is -1; adding 16 and reducing again
    // gives column 15. Rows are clamped instead, so the poles repeat the first and last row.
    const int column = ((x % static_cast<int>(w)) + static_cast<int>(w)) % static_cast<int>(w);
    return texel(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(std::clamp(y, 0, static_cast<int>(h) - 1)));
  };
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  return mix(mix(at(x, y), at(x + 1, y), px - fx), mix(at(x, y + 1), at(x + 1, y + 1), px - fx), py - fy);
}

TEST_F(EnvPrefilterShaders, TheEquirectangularSourceIsReadBilinearlyWithColumnsWrappingAndRowsClamped) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
  };
  // At width 1 both columns of each blend wrap to column 0, so only the rows change the result.
  for (const Case c : {Case{"16 x 8", 16, 8}, Case{"one texel wide", 1, 8}}) {
    auto texel = [](std::uint32_t x, std::uint32_t y) {
      // Red rises from 0.1 to 0.85 over 16 columns, so the seam has a sharp step that a missing
      // wrap would change. Blue jumps about from texel to texel, which shows a shifted or swapped
      // index.
      return Texel{0.1f + 0.05f * x, 0.2f + 0.1f * y, static_cast<float>((x * 7 + y * 3) % 5) * 0.2f, 0.5f + 0.03f * x};
    };
    const auto faces = equirect_faces(device(), c.w, c.h, texel);
    for (std::uint32_t face = 0; face < 6; ++face)
      for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
          const Eigen::Vector3f d = face_direction(face, {(x + 0.5f) / 8, (y + 0.5f) / 8});
          EXPECT_TRUE(near_texel(faces[face][y * 8 + x], equirect_reference(d, c.w, c.h, texel), 2e-3f, 1.0f))
              << c.name << ", face " << face << " texel " << x << ", " << y;
        }
  }
}

TEST_F(EnvPrefilterShaders, TheMipChainFilterIsTheCentrePlusEightNeighboursAtThreeEighths) {
  auto source = cube_texture(device(), 32, 1, sampled);
  fill_smooth(device(), source);
  auto layout = BindGroupLayout::create(device(), "downsample", {{0, ShaderStages::Fragment, SampledTextureBinding{}},
                                                                  {1, ShaderStages::Fragment, SamplerBinding{}},
                                                                  {2, ShaderStages::Fragment, UniformBufferBinding{}}});
  RenderPipelineDescriptor d;
  d.layout.bind_group_layouts = {layout};
  d.vertex = fullscreen_vertex_shader();
  d.fragment = ShaderSource{"render_toolkit/env_prefilter/mip_downsample", "downsample_cubemap", {}};
  d.targets = {{TextureFormat::Rgba16Float, BlendMode::Replace}};
  auto pipeline = render_pipeline(device(), d);
  constexpr std::uint32_t size = 16, mip = 1;
  auto target = cube_texture(device(), size, 1, drawn);
  auto sampler = linear_sampler(device());
  run(device(), [&](CommandEncoder& encoder) {
    for (std::uint32_t face = 0; face < 6; ++face) {
      // The source has a single level, so `mip` does not choose what the reference reads; it
      // enters through the spread s below.
      const FaceUniforms u{face, size, mip, 0};
      auto group = BindGroup::create(device(), "downsample", layout,
                                     {{0, TextureView::create(source, {"cube", TextureViewDimension::Cube})},
                                      {1, sampler},
                                      {2, BufferBinding{uniform(device(), &u, sizeof u)}}});
      draw_fullscreen(encoder, pipeline, group, face_view(target, 0, face));
    }
  });
  // The diagonal offsets are shortened to 0.707, so all eight neighbours lie at about the same
  // distance from the centre.
  const Eigen::Vector2f offsets[8] = {{-0.707f, -0.707f}, {0.707f, -0.707f}, {-0.707f, 0.707f}, {0.707f, 0.707f},
                                      {0, -1},            {-1, 0},           {1, 0},            {0, 1}};
  // The spread on the tangent plane: (10 - 1) × 0.5 / 16 = 0.28125 here. It shrinks with a higher
  // mip number and with a larger face.
  const float s = (10.0f - mip) * 0.5f / size;
  for (std::uint32_t face = 0; face < 6; ++face) {
    const auto texels = read_texels(device(), target, 0, face);
    for (std::uint32_t y = 0; y < size; ++y)
      for (std::uint32_t x = 0; x < size; ++x) {
        const Eigen::Vector3f n = face_direction(face, {(x + 0.5f) / size, (y + 0.5f) / size});
        const Eigen::Matrix3f frame = tangent_frame(n);
        Texel expected = smooth(n);
        for (const auto& o : offsets) {
          const Texel t = smooth((n + frame.col(0) * (o.x() * s) + frame.col(1) * (o.y() * s)).normalized());
          for (int c = 0; c < 4; ++c) expected[c] += 0.375f * t[c];
        }
        // The centre weighs 1 and the eight neighbours 0.375 each, 4 in all, so a quarter of the
        // sum keeps a constant colour, alpha included, unchanged.
        for (float& c : expected) c *= 0.25f;
        EXPECT_TRUE(near_texel(texels[y * size + x], expected, 1e-2f)) << "face " << face << " texel " << x << ", " << y;
      }
  }
}

TEST_F(EnvPrefilterShaders, TheDiffuseMapAveragesCosineWeightedSamplesOfTheSixteenTexelMip) {
  // Five mips of a 256 cube are 256, 128, 64, 32 and 16 wide, so the last one, mip 4, is the
  // sixteen-texel mip.
  auto source = cube_texture(device(), 256, 5, sampled);
  fill_smooth(device(), source);
  auto target = cube_texture(device(), 16, 1, stored);
  // The arguments are evaluated before convolve() starts, so the layout is set in time. The
  // leading 0 is the face, overwritten for each dispatch; 16 is the target's face size and 256 the
  // source's.
  convolve(convolution("prefilter_diffuse", "prefilter_diffuse_compute"), source, target, {0, 16, 0.0f, 0, 256, 0, 0, 0});
  for (std::uint32_t face = 0; face < 6; ++face) {
    const auto texels = read_texels(device(), target, 0, face);
    // Steps of 5 visit 0, 5, 10 and 15, so the edges of the face are included while only 16 texels
    // a face need the 256-sample sum.
    for (std::uint32_t y = 0; y < 16; y += 5)
      for (std::uint32_t x = 0; x < 16; x += 5) {
        const Eigen::Vector3f n = face_direction(face, {(x + 0.5f) / 16, (y + 0.5f) / 16});
        const Eigen::Matrix3f frame = tangent_frame(n);
        Texel sum{0, 0, 0, 0};
        for (std::uint32_t i = 0; i < 256; ++i) {
          const Eigen::Vector2f xi = hammersley(i, 256);
          // Cosine-weighted directions: xi.y = 0 points along the normal, and 0.75 gives a cosine
          // of 0.5, or 60 degrees. The density of the samples already holds the cosine, so a plain
          // mean is enough.
          const float phi = 2 * pi * xi.x(), cos_theta = std::sqrt(1 - xi.y());
          const float sin_theta = std::sqrt(1 - cos_theta * cos_theta);
          const Eigen::Vector3f l =
              frame * Eigen::Vector3f(sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta).normalized();
          // Mip 4 of the smooth cube is scaled by 2; a shader reading mip 0 would come out at half
          // the value.
          const Texel t = smooth(l, 4);
          for (int c = 0; c < 3; ++c) sum[c] += t[c] / 256;
        }
        sum[3] = 1.0f;
        EXPECT_TRUE(near_texel(texels[y * 16 + x], sum, 1e-2f)) << "face " << face << " texel " << x << ", " << y;
      }
  }
}

/// The specular prefilter of `smooth` at texel direction n (the shader's sum, lod rule included).
Texel specular_reference(const Eigen::Vector3f& n, float roughness, std::uint32_t mip_level, std::uint32_t source_size,
                         std::uint32_t source_mips) {
  const float a = std::clamp(roughness, 0.089f, 1.0f), alpha = a * a;
  // Near-mirror roughness takes the source at mip 0 without a sum. The clamp turns roughness 0
  // into 0.089, an alpha of about 0.0079, which falls in this branch; roughness 0.25 gives 0.0625
  // and goes on.
  if (alpha < 0.01f) return smooth(n);
  const Eigen::Matrix3f frame = tangent_frame(n);
  // The sphere shared equally among the texels of mip 0, ignoring that texels near the corners of
  // a face cover less.
  const float texel_solid_angle = 4 * pi / (6.0f * source_size * source_size);
  const float k = alpha / 2;
  Texel color{0, 0, 0, 0};
  float weight = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    const Eigen::Vector2f xi = hammersley(i, 256);
    const float phi = 2 * pi * xi.x();
    // Draws half vectors by the GGX distribution: a small alpha packs them around n, while alpha 1
    // leaves cos2 = 1 - xi.y, the cosine-weighted spread.
    const float cos2 = (1 - xi.y()) / (1 + (alpha * alpha - 1) * xi.y());
    const float cos_theta = std::sqrt(cos2), sin_theta = std::sqrt(1 - cos2);
    const Eigen::Vector3f h =
        frame * Eigen::Vector3f(sin_theta * std::cos(phi), sin_theta * std::sin(phi), cos_theta).normalized();
    // The view direction is taken to be n, so l is n mirrored about h. An h more than 45 degrees
    // from n sends l below the horizon, and the sample is skipped with neither colour nor weight.
    const Eigen::Vector3f l = 2 * n.dot(h) * h - n;
    const float nol = n.dot(l);
    if (nol <= 0) continue;
    const float noh = n.dot(h);
    float d = alpha / (1 - noh * noh + noh * noh * alpha * alpha);
    d = d * d / pi;
    // The sparser the samples around a direction, the blurrier the mip that is read. At roughness
    // 1, d is 1/π and the sample covers about 0.049, some 1535 texels, so lod is about 5.3, which
    // smooth_at() clamps to 4. The 0.01 keeps the quotient finite as d nears 0, and the target's
    // own mip is the lower bound.
    const float sample_solid_angle = 1 / (256 * d / 4 + 0.01f);
    const float lod = std::max(0.5f * std::log2(sample_solid_angle / texel_solid_angle), static_cast<float>(mip_level));
    const float g = nol / (nol * (1 - k) + k);
    const Texel t = smooth_at(l, lod, source_mips);
    for (int c = 0; c < 3; ++c) color[c] += t[c] * nol * g;
    weight += nol * g;
  }
  // Dividing by the summed weights, not by 256, makes up for skipped samples and keeps a constant
  // source unchanged.
  for (int c = 0; c < 3; ++c) color[c] /= weight;
  color[3] = 1.0f;
  return color;
}

TEST_F(EnvPrefilterShaders, TheSpecularMipsFollowTheGgxSumAndMipZeroMirrorsTheSource) {
  constexpr std::uint32_t source_size = 256, mips = 5;
  auto source = cube_texture(device(), source_size, mips, sampled);
  fill_smooth(device(), source);
  auto pipeline = convolution("prefilter_specular", "prefilter_specular_compute");
  auto target = cube_texture(device(), 32, mips, stored);
  struct Case {
    std::uint32_t mip;
    float roughness;
  };
  // Roughness is the mip divided by 4, the last mip. Sizes run from 32 down to 2 at mip 4, where
  // the step of 3 leaves one texel a face to compare.
  for (const Case c : {Case{0, 0.0f}, Case{1, 0.25f}, Case{2, 0.5f}, Case{4, 1.0f}}) {
    const std::uint32_t size = 32 >> c.mip;
    convolve(pipeline, source, target, {0, size, c.roughness, c.mip, source_size, 0, 0, 0});
    for (std::uint32_t face = 0; face < 6; ++face) {
      const auto texels = read_texels(device(), target, c.mip, face);
      for (std::uint32_t y = 0; y < size; y += 3)
        for (std::uint32_t x = 0; x < size; x += 3) {
          const Eigen::Vector3f n = face_direction(face, {(x + 0.5f) / size, (y + 0.5f) / size});
          EXPECT_TRUE(near_texel(texels[y * size + x], specular_reference(n, c.roughness, c.mip, source_size, mips), 1e-2f))
              << "mip " << c.mip << ", face " << face << " texel " << x << ", " << y;
        }
    }
  }
}

}  // namespace
}  // namespace render_toolkit_test
