#pragma once

// The framework's GLSL shading library (pbr/pbr_functions.glsl) on the CPU, in floats and
// in the shaders' order of operations. Its Hammersley points are cube_gpu.hpp's.

#include <Eigen/Core>

namespace render_toolkit_test {

/// α = clamp(perceptual, 0.089, 1)².
float perceptual_roughness_to_roughness(float perceptual_roughness);
/// D(h) = α² / (π ((n·h)²(α² − 1) + 1)²).
float D_GGX(float roughness, float NoH);
/// G1(v) D(h) / (4 n·v) for the tangent-frame view v; 0 when n·v ≤ 0.
float visible_ggx_pdf(const Eigen::Vector3f& v, float NoH, float roughness);
/// Duff et al.'s branchless basis (t, b) around the unit n.
void orthonormal_basis(const Eigen::Vector3f& n, Eigen::Vector3f& t, Eigen::Vector3f& b);
Eigen::Vector3f to_tangent_frame(const Eigen::Vector3f& v, const Eigen::Vector3f& n);
/// Heitz's visible-normal sample for the tangent-frame view v.
Eigen::Vector3f sample_visible_ggx(const Eigen::Vector3f& v, float roughness, const Eigen::Vector2f& u);
/// v reflected about a visible-normal sample of the lobe of n, in world space.
Eigen::Vector3f sample_visible_ggx_reflection(const Eigen::Vector2f& u, float roughness, const Eigen::Vector3f& n,
                                              const Eigen::Vector3f& v);
/// i − 2 (n·i) n.
Eigen::Vector3f reflect(const Eigen::Vector3f& i, const Eigen::Vector3f& n);
/// Karis's fit of the environment BRDF: the scale and bias of F0 at roughness `a`.
Eigen::Vector2f env_brdf_approx(float a, float NoV);
/// 0.16 ρ² (1 − m) + c m.
Eigen::Vector3f specular_f0(const Eigen::Vector3f& base_color, float metallic, float reflectance);

}  // namespace render_toolkit_test
