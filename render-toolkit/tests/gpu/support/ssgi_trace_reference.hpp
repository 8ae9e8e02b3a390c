#pragma once

// The SSGI ray passes on the CPU, pixel by pixel: the reprojection of last frame's
// light (ssgi_prepare), the reflection march (ssr) and the indirect-diffuse scan (ssgi).

#include <Eigen/Core>

#include "support/ssgi_frame.hpp"

namespace render_toolkit_test::ssgi_ref {

/// Last frame's light `previous_radiance` (viewport-sized) at the pixel p reprojects
/// to, or 0 for sky and for a pixel that was outside the view.
Eigen::Vector4f prepare(const SsgiFrame& frame, const Texels& previous_radiance, Eigen::Vector2i p);

/// A traced reflection: the radiance (rgb clamped to π, hit flag in alpha) and the
/// view-space direction with its inverse PDF.
struct Reflection {
  Eigen::Vector4f radiance = Eigen::Vector4f::Zero();
  Eigen::Vector4f direction_inverse_pdf = Eigen::Vector4f::Zero();
  bool hit = false;
  bool degenerate = false;  ///< a glossy sample with no usable half vector: both outputs 0
  Eigen::Vector2i hit_pixel = Eigen::Vector2i::Zero();
};
/// The march of the ray at p (a listed pixel of the class: mirror, or glossy with
/// `glossy`), with the frame's settings and sample data.
Reflection ssr(const SsgiFrame& frame, Eigen::Vector2i p, bool glossy);

/// The indirect diffuse at p: irradiance (clamped to π) and ambient visibility.
Eigen::Vector4f ssid(const SsgiFrame& frame, Eigen::Vector2i p);

}  // namespace render_toolkit_test::ssgi_ref
