/*
 * Resolves one temporal anti-aliasing frame on the CPU from the current picture, the history,
 * motion vectors and depth. For each pixel it finds where the surface was, filters the history
 * there, clips it to the colours around the pixel and blends in a share of the new frame. The
 * history's alpha carries a confidence from frame to frame, which sets that share. With
 * tonemapping on, clipping and blending happen on compressed colours; the history stays compressed
 * and only the view target is expanded.
 */
#include "support/taa_reference.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace render_toolkit_test {

namespace {

using Eigen::Vector2f;
using Eigen::Vector3f;
using Eigen::Vector4f;

// Reads square images of in.size texels a side. It keeps a reference, so the inputs must outlive
// it.
struct Sampling {
  const TaaInputs& in;
  float size() const { return static_cast<float>(in.size); }
  int clamped(int i) const { return std::clamp(i, 0, static_cast<int>(in.size) - 1); }
  template <class T>
  T texel(const std::vector<T>& image, int x, int y) const {
    return image[static_cast<std::size_t>(clamped(y)) * in.size + clamped(x)];
  }
  template <class T>
  T nearest(const std::vector<T>& image, const Vector2f& uv) const {
    return texel(image, static_cast<int>(std::floor(uv.x() * size())), static_cast<int>(std::floor(uv.y() * size())));
  }
  Vector4f bilinear(const Texels& image, const Vector2f& uv) const {
    // The half texel moves centres to whole numbers: at size 16, uv 0.5 gives 7.5, an even mix of
    // texels 7 and 8.
    const float px = uv.x() * size() - 0.5f, py = uv.y() * size() - 0.5f;
    const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
    const float fx = px - x, fy = py - y;
    return (texel(image, x, y) * (1 - fx) + texel(image, x + 1, y) * fx) * (1 - fy) +
           (texel(image, x, y + 1) * (1 - fx) + texel(image, x + 1, y + 1) * fx) * fy;
  }
};

float max3(const Vector3f& x) { return x.maxCoeff(); }
// Compresses by the largest channel, which keeps hue and puts non-negative colours below 1: a peak
// of 4 becomes 0.8.
Vector3f tonemap(const Vector3f& x) { return x / (max3(x) + 1.0f); }
// Inverse of tonemap: 0.8 / (1 - 0.8) is 4 again. The largest channel must be below 1. The blend
// keeps to that because the history is at most 1 and some share of a compressed current colour,
// itself below 1, is mixed in.
Vector3f reverse_tonemap(const Vector3f& x) { return x / (1.0f - max3(x)); }

// Order is Y, Co, Cg: white becomes (1, 0, 0) and green (0.5, 0, 0.5).
Vector3f rgb_to_ycocg(const Vector3f& c) {
  return {c.x() / 4 + c.y() / 2 + c.z() / 4, c.x() / 2 - c.z() / 2, -c.x() / 4 + c.y() / 2 - c.z() / 4};
}
Vector3f ycocg_to_rgb(const Vector3f& c) {
  // The clamp cuts off overshoot of the history filter and limits the history to 0..1, so brighter
  // pictures need tonemapping on.
  return Vector3f(c.x() + c.y() - c.z(), c.x() + c.z(), c.x() - c.y() - c.z()).cwiseMax(0.0f).cwiseMin(1.0f);
}

}  // namespace

// A reset skips the history entirely, leaving the preset share of 1 and clipped false for each
// pixel.
TaaOutputs taa_reference(const TaaInputs& in, bool tonemap_on, bool reset) {
  const Sampling s{in};
  const std::size_t n = std::size_t{in.size} * in.size;
  TaaOutputs out{Texels(n), Texels(n), std::vector<float>(n, 1.0f), std::vector<bool>(n, false)};
  const Vector2f texel = Vector2f::Constant(1.0f / s.size());
  const auto view_ycocg = [&](const Vector2f& uv) {
    Vector3f c = s.nearest(in.view_target, uv).head<3>();
    return rgb_to_ycocg(tonemap_on ? tonemap(c) : c);
  };
  for (std::uint32_t y = 0; y < in.size; ++y)
    for (std::uint32_t x = 0; x < in.size; ++x) {
      const std::size_t i = std::size_t{y} * in.size + x;
      const Vector2f uv = (Vector2f(x, y) + Vector2f::Constant(0.5f)).cwiseProduct(texel);
      const Vector4f sampled = s.nearest(in.view_target, uv);
      Vector3f current = sampled.head<3>();
      if (tonemap_on) current = tonemap(current);
      // The value a reset stores: its reciprocal is the smallest share, so a still pixel goes
      // straight on at 0.015.
      float confidence = 1.0f / 0.015f;
      if (!reset) {
        // The nearest of the centre and the diagonals two texels out, strictly nearer wins.
        Vector2f closest = uv;
        float closest_depth = s.nearest(in.depth, uv);
        for (const Vector2f& d : {Vector2f(-1, 1), Vector2f(1, 1), Vector2f(-1, -1), Vector2f(1, -1)}) {
          const Vector2f at = uv + 2.0f * d.cwiseProduct(texel);
          // Larger depth is nearer. Taking the motion of a nearer neighbour lets the background
          // pixels at an object's edge move with the object.
          if (const float depth = s.nearest(in.depth, at); depth > closest_depth) {
            closest_depth = depth;
            closest = at;
          }
        }
        const Vector2f motion = s.nearest(in.motion_vectors, closest).head<2>();
        const Vector2f history_uv = uv - motion;

        // The full 16-tap Catmull-Rom without its four corners, as five bilinear taps.
        const Vector2f q = history_uv * s.size();
        // The texel centre at or before q on each axis: q = 5.2 gives c = 4.5 and f = 0.7. A still
        // pixel has f = 0 and weights 0, 1, 0, 0, so its history is read unfiltered.
        const Vector2f c = (q - Vector2f::Constant(0.5f)).array().floor() + 0.5f;
        const Vector2f f = q - c;
        const auto weights = [](float t) {
          // At t = 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625.
          return std::array<float, 4>{t * (-0.5f + t * (1 - 0.5f * t)), 1 + t * t * (-2.5f + 1.5f * t),
                                      t * (0.5f + t * (2 - 1.5f * t)), t * t * (-0.5f + 0.5f * t)};
        };
        const auto wx = weights(f.x()), wy = weights(f.y());
        const Vector2f w0(wx[0], wy[0]), w2(wx[2], wy[2]), w3(wx[3], wy[3]);
        const Vector2f w12(wx[1] + wx[2], wy[1] + wy[2]);
        const Vector2f p0 = (c - Vector2f::Ones()).cwiseProduct(texel);
        const Vector2f p3 = (c + Vector2f::Constant(2)).cwiseProduct(texel);
        // Placing one bilinear read between the two middle texels, in the ratio of their weights,
        // fetches both at once. w12 is at least 1 because the outer weights are never positive, so
        // the division holds.
        const Vector2f p12 = (c + w2.cwiseQuotient(w12)).cwiseProduct(texel);
        const auto h = [&](float u, float v) { return Vector3f(s.bilinear(in.history, {u, v}).head<3>()); };
        Vector3f history = h(p12.x(), p0.y()) * w12.x() * w0.y() + h(p0.x(), p12.y()) * w0.x() * w12.y() +
                           h(p12.x(), p12.y()) * w12.x() * w12.y() + h(p3.x(), p12.y()) * w3.x() * w12.y() +
                           h(p12.x(), p3.y()) * w12.x() * w3.y();

        // Clip towards the centre of the neighbourhood's mean ± σ box in YCoCg.
        Vector3f sum = rgb_to_ycocg(current), squares = sum.cwiseProduct(sum);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const Vector3f v = view_ycocg(uv + Vector2f(dx, dy).cwiseProduct(texel));
            sum += v;
            squares += v.cwiseProduct(v);
          }
        const Vector3f mean = sum / 9.0f;
        // Rounding can make the variance of a flat area slightly negative, which the square root
        // would turn into NaN.
        const Vector3f sigma = (squares / 9.0f - mean.cwiseProduct(mean)).cwiseMax(0.0f).cwiseSqrt();
        const Vector3f a = mean - sigma, b = mean + sigma;
        // The tiny addition to the half extent avoids 0 / 0 when all nine colours are equal.
        const Vector3f p = (a + b) / 2, e = (b - a) / 2 + Vector3f::Constant(0.00000001f);
        const Vector3f history_ycocg = rgb_to_ycocg(history);
        const Vector3f v = history_ycocg - p;
        // How many half extents the history lies from the centre on its worst axis. With centre
        // 0.5, half extent 0.1 and history 0.8, m is 3 and dividing by it lands on the box face at
        // 0.6.
        const float m = v.cwiseQuotient(e).cwiseAbs().maxCoeff();
        out.clipped[i] = m > 1;
        history = ycocg_to_rgb(m > 1 ? Vector3f(p + v / m) : history_ycocg);

        // Confidence is read at the pixel itself, not at the reprojected position.
        confidence = s.nearest(in.history, uv).w();
        const Vector2f pixels = motion.cwiseAbs() * s.size();
        // Movement of 0.01 pixel or more on either axis restarts the count at 1.
        confidence = pixels.x() < 0.01f && pixels.y() < 0.01f ? confidence + 10 : 1;
        // Confidence 11 gives a share of 1/11, 71 gives the floor of 0.015, and 1 gives the cap of
        // 0.1.
        float share = std::clamp(1 / confidence, 0.015f, 0.1f);
        if ((history_uv.array() < 0).any() || (history_uv.array() > 1).any()) share = confidence = 1;
        out.current_share[i] = share;
        current = history * (1 - share) + current * share;
      }
      // Stored before the expansion below, so the next frame blends in the same compressed space.
      out.history[i] << current, confidence;
      if (tonemap_on) current = reverse_tonemap(current);
      out.view_target[i] << current, sampled.w();
    }
  return out;
}

}  // namespace render_toolkit_test
