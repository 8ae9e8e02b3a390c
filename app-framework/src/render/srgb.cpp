#include <cmath>

#include "app_framework/render/camera.hpp"

namespace app_framework::render {

float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float linear_to_srgb(float l) { return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f; }

LinearRgba LinearRgba::from_srgba(const std::array<float, 4>& srgba) {
  return {srgb_to_linear(srgba[0]), srgb_to_linear(srgba[1]), srgb_to_linear(srgba[2]), srgba[3]};
}

std::array<float, 4> LinearRgba::to_srgba() const { return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a}; }

}  // namespace app_framework::render
