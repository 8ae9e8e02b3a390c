#include "shader_sources.hpp"

namespace IBLLib {

// One triangle covering the viewport: vertex i at x = -1 + 4·(i AND 1),
// y = -1 + 2·(i AND 2), giving (-1, -1), (3, -1), (-1, 3); UV = ((x + 1)/2, (y + 1)/2), so
// UV (0, 0) is the viewport's top-left corner.
const char* const kFullscreenVertexSource = R"glsl(
#version 450

layout(location = 0) out vec2 outUV;

void main() {
  float x = -1.0 + float((gl_VertexIndex & 1) << 2);
  float y = -1.0 + float((gl_VertexIndex & 2) << 1);
  outUV = vec2((x + 1.0) * 0.5, (y + 1.0) * 0.5);
  gl_Position = vec4(x, y, 0.0, 1.0);
}
)glsl";

// Face directions: for face f and (a, b) = 2·UV − 1 the face vector is +X (1, b, −a),
// −X (−1, b, a), +Y (a, −1, b), −Y (a, 1, −b), +Z (a, b, 1), −Z (−a, b, −1); its world
// direction has y negated, so the layers are the standard cube faces with +Y up.
//
// Importance samples i of N: ξ1 = i/N, ξ2 = radical inverse of i in base 2, φ = 2π·ξ1,
// α = roughness²:
//   Lambertian  cosθ = √(1 − ξ2), pdf = cosθ/π
//   GGX         cosθ = √((1 − ξ2)/(1 + (α² − 1)·ξ2)), pdf = D_GGX(cosθ)/4,
//               D_GGX(x) = α²/(π·(1 + (α² − 1)·x²)²)
//   Charlie     sinθ = ξ2^(α/(2α + 1)), pdf = D_Charlie(α, cosθ)/4,
//               D_Charlie(s, x) = (2 + 1/s')·(1 − x²)^(1/(2s'))/(2π), s' = max(s, 1e-6)
// Source level of a sample: lod = 0.5·log2(6·W²/(N·pdf)) + lodBias.
const char* const kFilterFragmentSource = R"glsl(
#version 450

const float PI = 3.1415926535897932384626433832795;
const uint cLambertian = 0u;
const uint cGGX = 1u;
const uint cCharlie = 2u;

layout(push_constant) uniform FilterParameters {
  float roughness;
  uint sampleCount;
  uint currentMipLevel;
  uint width;
  float lodBias;
  uint distribution;
} pFilterParameters;

layout(set = 0, binding = 0) uniform sampler2D uPanorama;
layout(set = 0, binding = 1) uniform samplerCube uCubeMap;

layout(location = 0) in vec2 inUV;

layout(location = 0) out vec4 outFace0;
layout(location = 1) out vec4 outFace1;
layout(location = 2) out vec4 outFace2;
layout(location = 3) out vec4 outFace3;
layout(location = 4) out vec4 outFace4;
layout(location = 5) out vec4 outFace5;
layout(location = 6) out vec3 outLUT;

vec3 uvToXYZ(int face, vec2 uv) {
  if (face == 0) return vec3(1.0, uv.y, -uv.x);
  if (face == 1) return vec3(-1.0, uv.y, uv.x);
  if (face == 2) return vec3(uv.x, -1.0, uv.y);
  if (face == 3) return vec3(uv.x, 1.0, -uv.y);
  if (face == 4) return vec3(uv.x, uv.y, 1.0);
  return vec3(-uv.x, uv.y, -1.0);
}

vec2 dirToUV(vec3 dir) {
  return vec2(0.5 + 0.5 * atan(dir.z, dir.x) / PI, 1.0 - acos(dir.y) / PI);
}

vec3 panoramaColour(int face, vec2 uv) {
  vec3 direction = normalize(uvToXYZ(face, uv * 2.0 - 1.0));
  return texture(uPanorama, dirToUV(direction)).rgb;
}

void panoramaToCubeMap() {
  outFace0 = vec4(panoramaColour(0, inUV), 1.0);
  outFace1 = vec4(panoramaColour(1, inUV), 1.0);
  outFace2 = vec4(panoramaColour(2, inUV), 1.0);
  outFace3 = vec4(panoramaColour(3, inUV), 1.0);
  outFace4 = vec4(panoramaColour(4, inUV), 1.0);
  outFace5 = vec4(panoramaColour(5, inUV), 1.0);
}

float radicalInverse(uint bits) {
  bits = (bits << 16u) | (bits >> 16u);
  bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
  bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
  bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
  bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
  return float(bits) * 2.3283064365386963e-10;
}

float dGGX(float x, float alpha) {
  float a2 = alpha * alpha;
  float d = 1.0 + (a2 - 1.0) * x * x;
  return a2 / (PI * d * d);
}

float dCharlie(float sheenRoughness, float x) {
  float s = max(sheenRoughness, 0.000001);
  float invR = 1.0 / s;
  float sin2h = 1.0 - x * x;
  return (2.0 + invR) * pow(sin2h, invR * 0.5) / (2.0 * PI);
}

// The frame of the normal: reference axis (0, 1, 0), or ±(0, 0, 1) when the normal is
// within 1e-7 of it; T = normalise(axis × N), B = N × T.
mat3 generateTBN(vec3 normal) {
  vec3 axis = vec3(0.0, 1.0, 0.0);
  if (1.0 - abs(normal.y) <= 0.0000001) axis = normal.y > 0.0 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 0.0, -1.0);
  vec3 tangent = normalize(cross(axis, normal));
  vec3 bitangent = cross(normal, tangent);
  return mat3(tangent, bitangent, normal);
}

// The sample direction around the normal, with its pdf in w.
vec4 importanceSample(uint sampleIndex, vec3 normal, float roughness) {
  float xi1 = float(sampleIndex) / float(pFilterParameters.sampleCount);
  float xi2 = radicalInverse(sampleIndex);
  float phi = 2.0 * PI * xi1;
  float alpha = roughness * roughness;
  float cosTheta = 0.0;
  float sinTheta = 0.0;
  float pdf = 0.0;
  if (pFilterParameters.distribution == cLambertian) {
    cosTheta = sqrt(1.0 - xi2);
    sinTheta = sqrt(xi2);
    pdf = cosTheta / PI;
  } else if (pFilterParameters.distribution == cGGX) {
    cosTheta = clamp(sqrt((1.0 - xi2) / (1.0 + (alpha * alpha - 1.0) * xi2)), 0.0, 1.0);
    sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    pdf = dGGX(cosTheta, alpha) / 4.0;
  } else {
    sinTheta = pow(xi2, alpha / (2.0 * alpha + 1.0));
    cosTheta = sqrt(1.0 - sinTheta * sinTheta);
    pdf = dCharlie(alpha, cosTheta) / 4.0;
  }
  vec3 local = normalize(vec3(sinTheta * cos(phi), sinTheta * sin(phi), cosTheta));
  vec3 direction = generateTBN(normal) * local;
  return vec4(direction, pdf);
}

float sampleLod(float pdf) {
  float w = float(pFilterParameters.width);
  float n = float(pFilterParameters.sampleCount);
  return 0.5 * log2(6.0 * w * w / (n * pdf)) + pFilterParameters.lodBias;
}

vec3 filterColour(vec3 N) {
  vec3 colour = vec3(0.0);
  float weight = 0.0;
  for (uint i = 0u; i < pFilterParameters.sampleCount; ++i) {
    vec4 importance = importanceSample(i, N, pFilterParameters.roughness);
    vec3 H = importance.xyz;
    float lod = sampleLod(importance.w);
    if (pFilterParameters.distribution == cLambertian) {
      colour += textureLod(uCubeMap, H, lod).rgb;
    } else {
      vec3 V = N;
      vec3 L = normalize(2.0 * dot(V, H) * H - V);
      float NdotL = dot(N, L);
      if (NdotL > 0.0) {
        if (pFilterParameters.roughness == 0.0) lod = pFilterParameters.lodBias;
        colour += textureLod(uCubeMap, L, lod).rgb * NdotL;
        weight += NdotL;
      }
    }
  }
  if (weight != 0.0) return colour / weight;
  return colour / float(pFilterParameters.sampleCount);
}

// Lookup table: NdotV = UV.x, roughness r = UV.y; V = (√(1 − NdotV²), 0, NdotV), N = +Z.
//   GGX      Vis = 0.5/(NdotL·√(NdotV²(1 − a) + a) + NdotV·√(NdotL²(1 − a) + a)), a = r⁴,
//            Vp = Vis·VdotH·NdotL/NdotH, Fc = (1 − VdotH)⁵, A += (1 − Fc)·Vp, B += Fc·Vp
//   Charlie  C += Vs·D_Charlie(r, NdotH)·NdotL·VdotH,
//            Vs = clamp(1/(4(NdotL + NdotV − NdotL·NdotV)), 0, 1)
// The texel is (4A, 4B, 8π·C)/N.
vec3 lut(float NdotV, float roughness) {
  vec3 V = vec3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
  vec3 N = vec3(0.0, 0.0, 1.0);
  float A = 0.0;
  float B = 0.0;
  float C = 0.0;
  for (uint i = 0u; i < pFilterParameters.sampleCount; ++i) {
    vec3 H = importanceSample(i, N, roughness).xyz;
    vec3 L = normalize(2.0 * dot(V, H) * H - V);
    float NdotL = clamp(L.z, 0.0, 1.0);
    float NdotH = clamp(H.z, 0.0, 1.0);
    float VdotH = clamp(dot(V, H), 0.0, 1.0);
    if (NdotL > 0.0) {
      if (pFilterParameters.distribution == cGGX) {
        float a = roughness * roughness * roughness * roughness;
        float vis = 0.5 / (NdotL * sqrt(NdotV * NdotV * (1.0 - a) + a) + NdotV * sqrt(NdotL * NdotL * (1.0 - a) + a));
        float vp = vis * VdotH * NdotL / NdotH;
        float fc = pow(1.0 - VdotH, 5.0);
        A += (1.0 - fc) * vp;
        B += fc * vp;
      } else if (pFilterParameters.distribution == cCharlie) {
        float vs = clamp(1.0 / (4.0 * (NdotL + NdotV - NdotL * NdotV)), 0.0, 1.0);
        C += vs * dCharlie(roughness, NdotH) * NdotL * VdotH;
      }
    }
  }
  return vec3(4.0 * A, 4.0 * B, 8.0 * PI * C) / float(pFilterParameters.sampleCount);
}

vec3 filteredFace(int face, vec2 uv) {
  vec3 direction = normalize(uvToXYZ(face, uv));
  direction.y = -direction.y;
  return filterColour(direction);
}

// The viewport stays R × R while the render area of level L is (R >> L)², so the UV is
// scaled by 2^L first.
void filterCubeMap() {
  vec2 uv = inUV * float(1u << pFilterParameters.currentMipLevel) * 2.0 - 1.0;
  outFace0 = vec4(filteredFace(0, uv), 1.0);
  outFace1 = vec4(filteredFace(1, uv), 1.0);
  outFace2 = vec4(filteredFace(2, uv), 1.0);
  outFace3 = vec4(filteredFace(3, uv), 1.0);
  outFace4 = vec4(filteredFace(4, uv), 1.0);
  outFace5 = vec4(filteredFace(5, uv), 1.0);
  if (pFilterParameters.currentMipLevel == 0u) outLUT = lut(inUV.x, inUV.y);
}
)glsl";

}  // namespace IBLLib
