/*
 * Evaluates and samples a GGX specular lobe on the CPU, with helpers for tangent frames,
 * reflection and F0. The functions that take roughness expect the squared value from
 * perceptual_roughness_to_roughness, and D_GGX squares it again. sample_visible_ggx works in a
 * frame whose z axis is the normal; sample_visible_ggx_reflection moves the view into that frame
 * and the sampled half vector back out.
 */
#include "support/pbr_reference.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render_toolkit_test {

namespace {
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
}

float perceptual_roughness_to_roughness(float perceptual_roughness) {
  // The lower bound keeps roughness at 0.0079 or more. At zero, D_GGX with NoH = 1 would divide
  // zero by zero.
  const float clamped = std::clamp(perceptual_roughness, 0.089f, 1.0f);
  return clamped * clamped;
}

float D_GGX(float roughness, float NoH) {
  const float a2 = roughness * roughness;
  const float f = (NoH * a2 - NoH) * NoH + 1.0f;
  return a2 / (std::numbers::pi_v<float> * f * f);
}

float visible_ggx_pdf(const Eigen::Vector3f& v, float NoH, float roughness) {
  const float NoV = v.z();
  if (NoV <= 0.0f) return 0.0f;
  const float a2 = roughness * roughness;
  const float g1 = 2.0f * NoV / (NoV + std::sqrt(a2 + (1.0f - a2) * NoV * NoV));
  return g1 * D_GGX(roughness, NoH) / (4.0f * NoV);
}

void orthonormal_basis(const Eigen::Vector3f& n, Eigen::Vector3f& t, Eigen::Vector3f& b) {
  // Taking the sign of n.z keeps s + n.z at least 1 in magnitude, so the division holds even for n
  // = (0, 0, -1), which gives b = (0, -1, 0).
  const float s = n.z() >= 0.0f ? 1.0f : -1.0f;
  const float a = -1.0f / (s + n.z());
  const float c = n.x() * n.y() * a;
  t = {1.0f + s * n.x() * n.x() * a, s * c, -s * n.x()};
  b = {c, s + n.y() * n.y() * a, -n.y()};
}

Eigen::Vector3f to_tangent_frame(const Eigen::Vector3f& v, const Eigen::Vector3f& n) {
  Eigen::Vector3f t, b;
  orthonormal_basis(n, t, b);
  return {v.dot(t), v.dot(b), v.dot(n)};
}

Eigen::Vector3f sample_visible_ggx(const Eigen::Vector3f& v, float roughness, const Eigen::Vector2f& u) {
  // Stretching the view by the roughness reduces the problem to sampling a hemisphere; the last
  // line undoes the stretch.
  const Eigen::Vector3f vh = Eigen::Vector3f(roughness * v.x(), roughness * v.y(), v.z()).normalized();
  const float len2 = vh.x() * vh.x() + vh.y() * vh.y();
  // A view straight along the normal has no tangential direction, so a fixed axis replaces a
  // division by zero.
  const Eigen::Vector3f t1 =
      len2 > 0.0f ? Eigen::Vector3f(-vh.y(), vh.x(), 0.0f) / std::sqrt(len2) : Eigen::Vector3f(1.0f, 0.0f, 0.0f);
  const Eigen::Vector3f t2 = vh.cross(t1);
  const float r = std::sqrt(u.x());
  const float phi = two_pi * u.y();
  const float p1 = r * std::cos(phi);
  float p2 = r * std::sin(phi);
  const float s = 0.5f * (1.0f + vh.z());
  // Squeezes the disk sample into the part visible from vh. Looking straight down, s is 1 and p2
  // is unchanged.
  p2 = (1.0f - s) * std::sqrt(1.0f - p1 * p1) + s * p2;
  const Eigen::Vector3f nh = p1 * t1 + p2 * t2 + std::sqrt(std::max(0.0f, 1.0f - p1 * p1 - p2 * p2)) * vh;
  return Eigen::Vector3f(roughness * nh.x(), roughness * nh.y(), std::max(0.0f, nh.z())).normalized();
}

Eigen::Vector3f sample_visible_ggx_reflection(const Eigen::Vector2f& u, float roughness, const Eigen::Vector3f& n,
                                              const Eigen::Vector3f& v) {
  Eigen::Vector3f t, b;
  orthonormal_basis(n, t, b);
  const Eigen::Vector3f m = sample_visible_ggx({v.dot(t), v.dot(b), v.dot(n)}, roughness, u);
  const Eigen::Vector3f h = m.x() * t + m.y() * b + m.z() * n;
  // reflect expects a vector heading towards the surface, while v points away from it.
  return reflect(-v, h);
}

Eigen::Vector3f reflect(const Eigen::Vector3f& i, const Eigen::Vector3f& n) { return i - 2.0f * n.dot(i) * n; }

Eigen::Vector2f env_brdf_approx(float a, float NoV) {
  const Eigen::Vector4f c0(-1.0f, -0.0275f, -0.572f, 0.022f), c1(1.0f, 0.0425f, 1.04f, -0.04f);
  const Eigen::Vector4f r = a * c0 + c1;
  const float a004 = std::min(r.x() * r.x(), std::exp2(-9.28f * NoV)) * r.x() + r.y();
  return Eigen::Vector2f(-1.04f, 1.04f) * a004 + r.tail<2>();
}

Eigen::Vector3f specular_f0(const Eigen::Vector3f& base_color, float metallic, float reflectance) {
  // A dielectric with reflectance 0.5 gets 0.16 * 0.25 = 0.04; a full metal gets its base colour.
  return Eigen::Vector3f::Constant(0.16f * reflectance * reflectance * (1.0f - metallic)) + base_color * metallic;
}

}  // namespace render_toolkit_test
