/*
 * Resamples six cube faces into one equirectangular panorama, 4 * resolution wide and 2 *
 * resolution high. Each output pixel becomes a direction, the direction picks a face, and one
 * texel of that face is copied without blending.
 */
#include "tarvenapp/gs_ibl_baker/stitch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tarvenapp/gs_ibl_baker/faces.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

FaceIndex face_of(const Eigen::Vector3f& w) {
  const Eigen::Vector3f a = w.cwiseAbs();
  // The largest component picks the face. On a tie X wins over Y and Y over Z, so a direction on
  // an edge still gets one face.
  if (a.x() >= a.y() && a.x() >= a.z()) return w.x() >= 0.0F ? FaceIndex::PositiveX : FaceIndex::NegativeX;
  if (a.y() >= a.x() && a.y() >= a.z()) return w.y() >= 0.0F ? FaceIndex::PositiveY : FaceIndex::NegativeY;
  return w.z() >= 0.0F ? FaceIndex::PositiveZ : FaceIndex::NegativeZ;
}

std::uint32_t texel(float t, std::uint32_t size) {
  // size must be at least 1, or size - 1 wraps. With size 4, t = 0.5 gives 1.5 and so texel 1, and
  // t = 1 gives texel 3.
  const float last = static_cast<float>(size - 1);
  return static_cast<std::uint32_t>(std::floor(std::clamp(t * last, 0.0F, last)));
}

}  // namespace

RgbImage stitch_panorama(const std::array<RgbImage, 6>& faces, std::uint32_t resolution) {
  for (const RgbImage& face : faces)
    if (face.width == 0 || face.height == 0 || face.pixels.size() != std::size_t{face.width} * face.height * 3)
      throw tarven_utils::Fault("capture face image is empty or has the wrong pixel count");
  constexpr float pi = std::numbers::pi_v<float>;
  RgbImage out{4 * resolution, 2 * resolution, {}};
  out.pixels.resize(std::size_t{out.width} * out.height * 3);
  const float r = static_cast<float>(resolution);
  for (std::uint32_t j = 0; j < out.height; ++j) {
    // The half offset samples pixel centres. At resolution 1 the two rows lie at +45 and -45
    // degrees, the upper one first.
    const float latitude = pi / 2.0F - pi * (static_cast<float>(j) + 0.5F) / (2.0F * r);
    for (std::uint32_t i = 0; i < out.width; ++i) {
      // Longitude runs from -pi to pi. Its zero, the middle of the image, faces -Y, and +X lies a
      // quarter turn to the right.
      const float longitude = 2.0F * pi * (static_cast<float>(i) + 0.5F) / (4.0F * r) - pi;
      const Eigen::Vector3f w(std::cos(latitude) * std::sin(longitude), -std::cos(latitude) * std::cos(longitude),
                              std::sin(latitude));
      const FaceIndex index = face_of(w);
      const FaceSpec& spec = face_table()[static_cast<std::size_t>(index)];
      const RgbImage& face = faces[static_cast<std::size_t>(index)];
      // Dividing by the component along forward projects w onto the face plane, where a and b run
      // from -1 to 1. It cannot be zero, being the largest component of a unit vector.
      const float depth = std::abs(w.dot(spec.forward));
      const float a = w.dot(spec.right()) / depth;
      const float b = w.dot(spec.up) / depth;
      const std::uint32_t column = texel((a + 1.0F) / 2.0F, face.width);
      // Image rows grow downwards, so b = 1, the upper edge, maps to row 0.
      const std::uint32_t row = texel((1.0F - b) / 2.0F, face.height);
      const std::uint8_t* from = &face.pixels[(std::size_t{row} * face.width + column) * 3];
      std::copy(from, from + 3, &out.pixels[(std::size_t{j} * out.width + i) * 3]);
    }
  }
  return out;
}

}  // namespace tarvenapp::gs_ibl_baker::imp
