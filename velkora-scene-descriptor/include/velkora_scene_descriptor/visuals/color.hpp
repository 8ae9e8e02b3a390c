#pragma once

// The RGBA colour of materials, geometry render attributes and sites.

#include <array>
#include <expected>
#include <string>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::visuals {

/// A colour component outside 0.0..=1.0 (or NaN) given to `Color::make`.
struct ColorRangeError {
  /// The four components as given.
  std::array<float, 4> rgba;

  /// "Color must be in the range 0.0..=1.0:[r, g, b, a]" (no blank after the colon).
  std::string message() const;
};

/// Red, green, blue, alpha. Documents write it as four numbers and are read unchecked;
/// colours from user input go through `make`.
struct Color {
  std::array<float, 4> rgba{};

  /// The colour, when every component c satisfies 0.0 <= c <= 1.0 (NaN fails).
  static std::expected<Color, ColorRangeError> make(float r, float g, float b, float a);

  bool operator==(const Color&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Color>) {
  return serde::newtype_record<Color>("Color", &Color::rgba);
}

}  // namespace velkora_scene_descriptor::visuals
