#pragma once

// Statistics of the vertex positions of a binary little-endian PLY cloud, read from the
// header and the vertex records without decoding the splat properties.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvenapp::gs_ibl_baker::imp {

struct PlyProperty {
  std::string name;
  std::string type;
  std::size_t size = 0;
};

struct PlyStats {
  std::uint32_t count = 0;
  std::array<float, 3> min{};
  std::array<float, 3> max{};
  std::array<float, 3> sum{};

  /// sum / count per axis.
  std::array<float, 3> mean() const;
};

/// (scalar type name, byte offset within a vertex record) of the first property called
/// `name`, or "missing PLY property `{}`".
std::expected<std::pair<std::string, std::size_t>, std::string> property_offset(
    std::span<const PlyProperty> properties, std::string_view name);

/// The coordinate at `offset` of `bytes` as a 32-bit float: "float"/"float32" little-endian,
/// "double"/"float64" little-endian narrowed; any other type fails with
/// "PLY coordinate property must be float or double, got `{}`". The caller has checked
/// that the bytes are there.
std::expected<float, std::string> read_scalar_f32(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                  std::string_view type);

/// The per-axis minimum, maximum and sum of the vertex positions of a whole PLY file.
std::expected<PlyStats, std::string> ply_stats(std::span<const std::uint8_t> file);

/// "Vec3(x, y, z)" with each component in the debug float form (1 prints as 1.0).
std::string vec3_text(const std::array<float, 3>& v);

}  // namespace tarvenapp::gs_ibl_baker::imp
