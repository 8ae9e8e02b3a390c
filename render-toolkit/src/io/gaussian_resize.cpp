/*
 * Resamples interleaved pixels of any channel count with a Gaussian filter, one axis at a time.
 * The weights for each output column and row are computed once up front, then applied across the
 * rows into a float buffer and down the columns into the result. Values are rounded to the pixel
 * type only at the very end, so the first pass adds no rounding to whole steps. Channels are
 * filtered independently, alpha included.
 */
#include "io/gaussian_resize.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/pixel_channels.hpp"

namespace render_toolkit::io::texture {

namespace {

// In source pixels when enlarging, and in output pixels when shrinking, because axis_taps
// stretches the filter.
constexpr float sigma = 0.5f;
// Six sigmas: beyond this distance the weights are negligible.
constexpr float support = 3.0f;

/// The Gaussian without its constant factor, which the normalisation of the taps removes.
float gaussian(float x) { return std::exp(-x * x / (2.0f * sigma * sigma)); }

/// The weights of one output sample: source pixels [first, first + weights.size()).
struct Taps {
  // Taps are consecutive, so the first index and the number of weights describe the whole range.
  std::uint32_t first = 0;
  std::vector<float> weights;
};

/// Taps of every output pixel along one axis of `in` source pixels resampled to `out`.
std::vector<Taps> axis_taps(std::uint32_t in, std::uint32_t out) {
  // Source pixels per output pixel. Shrinking 4 to 2 gives scale 2, stretch 2 and reach 6; output
  // 0 is centred at 1.0 and takes source pixels 0 to 3 with weights of about 0.41, 0.41, 0.15 and
  // 0.02.
  const float scale = static_cast<float>(in) / static_cast<float>(out);
  // Shrinking widens the filter so that every source pixel contributes; enlarging keeps it at its
  // own width.
  const float stretch = std::max(scale, 1.0f);
  const float reach = support * stretch;
  std::vector<Taps> taps(out);
  for (std::uint32_t o = 0; o < out; ++o) {
    const float centre = (static_cast<float>(o) + 0.5f) * scale;
    // Clamped while still a float, because converting a negative float to an unsigned integer is
    // undefined.
    const auto first = static_cast<std::uint32_t>(std::max(0.0f, std::floor(centre - reach)));
    const auto last = static_cast<std::uint32_t>(std::min(static_cast<float>(in), std::ceil(centre + reach)));
    Taps& t = taps[o];
    t.first = first;
    float sum = 0.0f;
    for (std::uint32_t i = first; i < last; ++i) {
      const float w = gaussian((static_cast<float>(i) + 0.5f - centre) / stretch);
      t.weights.push_back(w);
      sum += w;
    }
    // Dividing by the sum keeps flat areas at their value, also at the borders, where part of the
    // filter falls outside the image and is cut off.
    for (float& w : t.weights) w /= sum;
  }
  return taps;
}

template <typename T>
T quantise(float v) {
  // Float pixels pass through unclamped, so values above 1 survive.
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else {
    constexpr float top = static_cast<float>(std::numeric_limits<T>::max());
    // Clamping comes before the cast, since a float outside the range of T has no defined
    // conversion.
    return static_cast<T>(std::clamp(std::round(v), 0.0f, top));
  }
}

}  // namespace

template <typename T>
std::vector<std::byte> gaussian_resize(std::span<const std::byte> pixels, std::uint32_t w, std::uint32_t h,
                                       std::uint32_t channels, std::uint32_t out_w, std::uint32_t out_h) {
  const std::vector<Taps> across = axis_taps(w, out_w);
  const std::vector<Taps> down = axis_taps(h, out_h);
  // Rows first: h × out_w in floats, then columns into the result.
  std::vector<float> rows(std::size_t{h} * out_w * channels, 0.0f);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < out_w; ++x)
      for (std::uint32_t c = 0; c < channels; ++c) {
        const Taps& t = across[x];
        float v = 0.0f;
        // Reads along row y, starting at the first tap; the channel offset is added after scaling
        // to whole pixels.
        for (std::size_t k = 0; k < t.weights.size(); ++k)
          v += t.weights[k] *
               static_cast<float>(read_channel<T>(pixels, (std::size_t{y} * w + t.first + k) * channels + c));
        rows[(std::size_t{y} * out_w + x) * channels + c] = v;
      }
  std::vector<std::byte> out(std::size_t{out_w} * out_h * channels * sizeof(T));
  for (std::uint32_t y = 0; y < out_h; ++y)
    for (std::uint32_t x = 0; x < out_w; ++x)
      for (std::uint32_t c = 0; c < channels; ++c) {
        const Taps& t = down[y];
        float v = 0.0f;
        // The same sum down column x, over the rows already resampled to out_w, hence the out_w
        // stride.
        for (std::size_t k = 0; k < t.weights.size(); ++k)
          v += t.weights[k] * rows[((t.first + k) * out_w + x) * channels + c];
        write_channel<T>(out, (std::size_t{y} * out_w + x) * channels + c, quantise<T>(v));
      }
  return out;
}

// The template is defined only in this file, so a further pixel type needs its own instantiation
// here or its callers will not link.
template std::vector<std::byte> gaussian_resize<std::uint8_t>(std::span<const std::byte>, std::uint32_t,
                                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                                              std::uint32_t);
template std::vector<std::byte> gaussian_resize<std::uint16_t>(std::span<const std::byte>, std::uint32_t,
                                                               std::uint32_t, std::uint32_t, std::uint32_t,
                                                               std::uint32_t);
template std::vector<std::byte> gaussian_resize<float>(std::span<const std::byte>, std::uint32_t, std::uint32_t,
                                                       std::uint32_t, std::uint32_t, std::uint32_t);

}  // namespace render_toolkit::io::texture
