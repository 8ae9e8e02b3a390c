#pragma once

// How a texture is sampled, without the GPU.

#include <cstdint>
#include <optional>
#include <string>

namespace app_framework::render {

enum class AddressMode { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode { Nearest, Linear };
enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  std::optional<CompareFunction> compare = std::nullopt;
  std::uint16_t anisotropy_clamp = 1;  ///< 1: off; else clamped to the device's limit
  bool operator==(const SamplerDescriptor&) const = default;
};

}  // namespace app_framework::render
