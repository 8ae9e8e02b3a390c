#pragma once

// Height fields: a grid of nrow × ncol height samples in row-major order, row 0 on the
// −Y side and columns increasing toward +X.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::hfield {

/// Heights read from a file.
struct HFieldPath {
  std::filesystem::path path;
  std::optional<std::string> content_type;
};

/// Heights held in memory, with a name for the buffer.
struct HFieldBuffer {
  std::vector<float> hfield;
  std::string name;
};

struct HFieldSourceType : std::variant<HFieldPath, HFieldBuffer> {
  using variant::variant;
};

constexpr auto serde_declaration(std::type_identity<HFieldSourceType>) {
  using namespace serde;
  return variant_enum<HFieldSourceType>(
      "HFieldSourceType",
      struct_variant<HFieldPath>("Path", field("path", &HFieldPath::path),
                                 field("content_type", &HFieldPath::content_type)),
      struct_variant<HFieldBuffer>("Buffer", field("hfield", &HFieldBuffer::hfield), field("name", &HFieldBuffer::name)));
}

struct HFieldSource {
  std::uint64_t ncol = 0;
  std::uint64_t nrow = 0;
  /// World-space X, Y size covered by the field.
  std::array<float, 2> size{1.0f, 1.0f};
  /// Multiplier of the height samples.
  float height_scale = 1.0f;
  HFieldSourceType source_type = HFieldBuffer{};
};

constexpr auto serde_declaration(std::type_identity<HFieldSource>) {
  using namespace serde;
  using H = HFieldSource;
  return record<H>("HFieldSource", field("ncol", &H::ncol), field("nrow", &H::nrow), field("size", &H::size),
                   field("height_scale", &H::height_scale), field("source_type", &H::source_type));
}

}  // namespace velkora_scene_descriptor::hfield
