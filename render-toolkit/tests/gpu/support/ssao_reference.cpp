/*
 * Computes on the CPU, pixel by pixel, the depth chain, the ambient visibility and the denoised
 * visibility. The depth chain comes first, because ssao_reference takes mip 0 as the pixel's own
 * depth and reads coarser levels for distant taps. Each pixel yields one visibility value and one
 * set of edge weights, and the denoiser takes such weights in packed form. Results are appended
 * with push_back, so the row-by-row loop order is what makes them agree with the indexing in
 * AoImage::at.
 */
#include "support/ssao_reference.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <Eigen/Dense>

#include "render_toolkit/ssao/ssao_plugin.hpp"

namespace render_toolkit_test {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }

float fast_acos(float x) {
  const float r = (-0.156583f * std::abs(x) + pi / 2) * std::sqrt(1.0f - std::abs(x));
  return x >= 0.0f ? r : pi - r;
}

float weighted_average(float z0, float z1, float z2, float z3) {
  const float effect_radius = 0.75f * 0.5f * 1.457f;
  const float falloff_range = 0.615f * effect_radius;
  const float falloff_from = effect_radius * (1.0f - 0.615f);
  const float mul = -1.0f / falloff_range, add = falloff_from / falloff_range + 1.0f;
  const float zmin = std::min({z0, z1, z2, z3});
  float sum = 0, weights = 0;
  for (float z : {z0, z1, z2, z3}) {
    // The weight is 1 up to about 0.210 above the smallest depth and reaches 0 at about 0.546, so
    // {0.1, 0.1, 0.1, 0.9} averages to 0.1 and not 0.3. The smallest depth has weight 1 itself,
    // which keeps the divisor above zero.
    const float w = saturate((z - zmin) * mul + add);
    sum += w * z;
    weights += w;
  }
  return sum / weights;
}

AoImage halved(const AoImage& level) {
  AoImage next{level.width / 2, level.height / 2, {}};
  for (std::uint32_t y = 0; y < next.height; ++y)
    for (std::uint32_t x = 0; x < next.width; ++x)
      next.values.push_back(weighted_average(level.at(2 * x, 2 * y), level.at(2 * x + 1, 2 * y),
                                             level.at(2 * x, 2 * y + 1), level.at(2 * x + 1, 2 * y + 1)));
  return next;
}

/// Bilinear at `uv`, clamped to the edge (the linear-clamp sampler on one level).
float bilinear(const AoImage& level, const Eigen::Vector2f& uv) {
  // Texel centres lie at half-integers: with width 4, u = 0.5 gives fx = 1.5, an even blend of
  // texels 1 and 2.
  const float fx = uv.x() * float(level.width) - 0.5f, fy = uv.y() * float(level.height) - 0.5f;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float ax = fx - float(x0), ay = fy - float(y0);
  const float top = level.at(x0, y0) * (1 - ax) + level.at(x0 + 1, y0) * ax;
  const float bottom = level.at(x0, y0 + 1) * (1 - ax) + level.at(x0 + 1, y0 + 1) * ax;
  return top * (1 - ay) + bottom * ay;
}

Eigen::Vector3f view_position(const Eigen::Matrix4f& view_from_clip, const Eigen::Vector2f& vuv, float depth) {
  // Texture v grows downwards and clip y upwards, hence the flipped sign.
  const Eigen::Vector4f p = view_from_clip * Eigen::Vector4f(vuv.x() * 2 - 1, 1 - 2 * vuv.y(), depth, 1);
  return p.head<3>() / p.w();
}

// Sets the bits of the sectors that the interval h covers, with h.x <= h.y as fractions of the
// half circle. With 6 sectors, (0.25, 0.6) starts at sector 1 and spans ceil(2.1) = 3, so bits 1
// to 3 are set. An empty interval leaves the mask as it was.
std::uint32_t occlude_sectors(Eigen::Vector2f h, float sectors, std::uint32_t mask) {
  const auto start = std::uint32_t(h.x() * sectors);
  const float span = std::ceil((h.y() - h.x()) * sectors);
  if (start >= 32 || span <= 0) return mask;
  const std::uint32_t count = std::min(std::uint32_t(span), 32 - start);
  // Shifting a 32-bit value by 32 is undefined, so the full mask is a separate case.
  return mask | (count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1u) << start);
}

}  // namespace

float AoImage::at(int x, int y) const {
  x = std::clamp(x, 0, int(width) - 1);
  y = std::clamp(y, 0, int(height) - 1);
  return values[std::size_t(y) * width + std::size_t(x)];
}

std::array<AoImage, 5> depth_chain_reference(const std::vector<float>& depth, std::uint32_t width,
                                             std::uint32_t height) {
  std::array<AoImage, 5> chain;
  chain[0] = AoImage{width, height, depth};
  // Each level is built from the one before it, so the order matters; a width of 16 goes through
  // 8, 4 and 2 to 1.
  for (std::size_t mip = 1; mip < 5; ++mip) chain[mip] = halved(chain[mip - 1]);
  return chain;
}

Eigen::Vector4f unpack_edges(std::uint32_t word) {
  Eigen::Vector4f e;
  for (int i = 0; i < 4; ++i) e[i] = float((word >> (8 * i)) & 0xFFu) / 255.0f;
  return e;
}

AoOutput ssao_reference(const AoInputs& in) {
  const AoImage& mip0 = in.chain[0];
  const std::uint32_t w = mip0.width, h = mip0.height;
  const Eigen::Vector2f size{float(w), float(h)};
  const Eigen::Vector2f t = size.cwiseInverse();
  const Eigen::Matrix4f view_from_clip = in.clip_from_view.inverse();
  const Eigen::Matrix3f view_rotation = in.view_from_world.topLeftCorner<3, 3>();
  const float slices = float(in.slices), samples = float(in.samples), sectors = 2 * samples;
  AoOutput out{{w, h, {}}, {}};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const int px = int(x), py = int(y);
      const float centre = mip0.at(px, py);
      Eigen::Vector4f e(mip0.at(px - 1, py) - centre, mip0.at(px + 1, py) - centre, mip0.at(px, py - 1) - centre,
                        mip0.at(px, py + 1) - centre);
      const float slope_lr = (e[1] - e[0]) * 0.5f, slope_tb = (e[3] - e[2]) * 0.5f;
      // Removes the local slope from the differences. On an even ramp e is (-a, a), the slope is
      // a, and both corrected values become 0, so a tilted plane doesn't count as an edge.
      const Eigen::Vector4f along = e + Eigen::Vector4f(slope_lr, -slope_lr, slope_tb, -slope_tb);
      // The weight stays 1 while the smaller difference is within 0.275% of the centre depth and
      // is 0 from 1.375% on.
      for (int i = 0; i < 4; ++i) e[i] = saturate(1.25f - std::min(std::abs(e[i]), std::abs(along[i])) / (centre * 0.011f));
      out.edges.push_back(e);

      const Eigen::Vector2f uv = (Eigen::Vector2f(float(x), float(y)) + Eigen::Vector2f::Constant(0.5f)).cwiseProduct(t);
      const Eigen::Vector2f vuv = uv;  // the textures are the viewport's
      const Eigen::Vector2f offset_uv = Eigen::Vector2f::Constant(0.5f).cwiseProduct(t);
      // Only the shaded point gets this depth bias; the taps below are rebuilt without it.
      const Eigen::Vector3f p = view_position(view_from_clip, vuv, centre + 0.00001f);
      const Eigen::Vector3f n = view_rotation * (in.normals[y * w + x] * 2.0f - Eigen::Vector3f::Ones());
      const Eigen::Vector3f v = (-p).normalized();
      std::uint32_t index = render_toolkit::ssao::hilbert_index(y % 64, x % 64);
      if (in.temporal_jitter) index += 288 * (in.frame_count % 64);
      const Eigen::Vector2f noise(std::fmod(0.5f + float(index) * 0.75487766624669276005f, 1.0f),
                                  std::fmod(0.5f + float(index) * 0.5698402909980532659114f, 1.0f));
      const float radius = std::max(in.radius, 0.0001f);
      // Turns the view-space radius into a uv distance. p.z is negative in front of the camera, so
      // the minus sign makes the scale positive: radius 0.7285, a projection factor of 1 and p.z =
      // -2 give about 0.18.
      const float sample_scale = (-0.5f * radius * in.clip_from_view(0, 0)) / p.z();
      float occluded = 0;
      for (std::uint32_t i = 0; i < in.slices; ++i) {
        // Half a turn is enough because every slice is sampled on both sides; noise.x rotates the
        // whole set of slices.
        const float phi = (pi / slices) * (float(i) + noise.x());
        const Eigen::Vector2f omega(std::cos(phi), std::sin(phi));
        const Eigen::Vector3f d(omega.x(), omega.y(), 0);
        const Eigen::Vector3f ortho = d - d.dot(v) * v;
        const Eigen::Vector3f axis = d.cross(v);
        const Eigen::Vector3f np = n - axis * n.dot(axis);
        const float sign = float((ortho.dot(np) > 0) - (ortho.dot(np) < 0));
        // Maps the normal's signed angle within the slice to a fraction of the half circle; 0.5
        // means it points along the view vector.
        const float nangle = (pi / 2 - sign * fast_acos(saturate(np.dot(v) / np.norm()))) / pi;
        std::uint32_t mask = 0;
        const Eigen::Vector2f step(omega.x() * sample_scale, -omega.y() * sample_scale);
        for (std::uint32_t j = 0; j < in.samples; ++j) {
          float q = noise.y() + (float(i) + float(j) * samples) * 0.6180339887498948482f;
          q -= std::floor(q);
          float s = (float(j) + q) / samples;
          // Squaring draws the taps towards the centre: with 3 samples and q = 0.5, s becomes
          // about 0.03, 0.25 and 0.69.
          s *= s;
          const Eigen::Vector2f o = s * step;
          // Taps within about 10 pixels read mip 0, and longer offsets read coarser levels: 32
          // pixels give 5 - 3.3 = 1.7, which rounds to mip 2.
          const float level = std::clamp(std::log2(o.cwiseProduct(size).norm()) - 3.3f, 0.0f, 5.0f);
          const AoImage& chain_level = in.chain[std::min(std::size_t(std::floor(level + 0.5f)), std::size_t(4))];
          for (int side = 0; side < 2; ++side) {
            const float direction = side == 0 ? -1.0f : 1.0f;
            const Eigen::Vector2f suv = side == 0 ? Eigen::Vector2f(uv + o) : Eigen::Vector2f(uv - o);
            const float depth = bilinear(chain_level, suv);
            const Eigen::Vector3f sp = view_position(view_from_clip, (suv - offset_uv), depth);
            const Eigen::Vector3f delta = sp - p;
            // The tap is treated as a slab of finite thickness, so light can still pass behind it;
            // back is its far side.
            const Eigen::Vector3f back = delta - v * in.thickness;
            Eigen::Vector2f hz(fast_acos(delta.normalized().dot(v)), fast_acos(back.normalized().dot(v)));
            hz = Eigen::Vector2f(saturate(nangle - direction * hz.x()), saturate(nangle - direction * hz.y()));
            // On this side the angles are subtracted, which reverses front and back;
            // occlude_sectors needs the smaller bound first.
            if (direction >= 0) std::swap(hz.x(), hz.y());
            mask = occlude_sectors(hz, sectors, mask);
          }
        }
        occluded += float(std::popcount(mask));
      }
      // With 3 slices of 6 sectors, 9 set bits out of 18 give 0.5; full occlusion stops at 0.03.
      out.visibility.values.push_back(std::clamp(1.0f - occluded / (slices * sectors), 0.03f, 1.0f));
    }
  return out;
}

AoImage spatial_denoise_reference(const AoImage& noisy, const std::vector<std::uint32_t>& edges) {
  const int w = int(noisy.width), h = int(noisy.height);
  const auto edge = [&](int x, int y) {
    return unpack_edges(edges[std::size_t(std::clamp(y, 0, h - 1)) * std::size_t(w) + std::size_t(std::clamp(x, 0, w - 1))]);
  };
  AoImage out{noisy.width, noisy.height, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Eigen::Vector4f c = edge(x, y), l = edge(x - 1, y), r = edge(x + 1, y), t = edge(x, y - 1), b = edge(x, y + 1);
      // Both pixels must agree on a shared border: the centre's left weight is multiplied by the
      // left neighbour's right weight.
      const float left = c[0] * l[1], right = c[1] * r[0], top = c[2] * t[3], bottom = c[3] * b[2];
      // A diagonal is reached by two paths, through the vertical and the horizontal neighbour, so
      // it drops out only if both are blocked.
      const float tl = 0.425f * (top * t[0] + left * l[2]), tr = 0.425f * (top * t[1] + right * r[2]);
      const float bl = 0.425f * (bottom * b[0] + left * l[3]), br = 0.425f * (bottom * b[1] + right * r[3]);
      // The constant centre weight keeps total positive even when every neighbour is cut off.
      const float weights[9] = {1.2f, left, right, top, bottom, tl, tr, bl, br};
      const int dx[9] = {0, -1, 1, 0, 0, -1, 1, -1, 1}, dy[9] = {0, 0, 0, -1, 1, -1, -1, 1, 1};
      float sum = 0, total = 0;
      for (int k = 0; k < 9; ++k) {
        sum += weights[k] * noisy.at(x + dx[k], y + dy[k]);
        total += weights[k];
      }
      out.values.push_back(sum / total);
    }
  return out;
}

}  // namespace render_toolkit_test
