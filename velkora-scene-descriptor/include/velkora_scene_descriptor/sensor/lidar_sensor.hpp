#pragma once

// Lidar sensors: cast a pattern of rays from a site.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"

namespace velkora_scene_descriptor::sensor {

/// Equally spaced rectangular grid: `hscan` columns by `vscan` rows over the azimuth
/// range `hrange` and the elevation range `vrange`, each [start, end] in degrees.
struct Grid {
  std::optional<std::size_t> hscan = 1;
  std::size_t vscan = 1;
  std::array<float, 2> hrange{0.0f, 0.0f};
  std::array<float, 2> vrange{0.0f, 0.0f};
  bool operator==(const Grid&) const = default;
};

/// One ring per elevation angle, each swept with `hscan` samples over `hrange`.
struct Rings {
  std::vector<float> elevations;
  std::optional<std::size_t> hscan;
  std::array<float, 2> hrange{0.0f, 0.0f};
  bool operator==(const Rings&) const = default;
};

/// Arbitrary beams, each an (azimuth, elevation) pair in degrees.
struct Explicit {
  std::vector<std::array<float, 2>> beams;
  bool operator==(const Explicit&) const = default;
};

/// The scan pattern; the model builder expands it into a flat beam table. Default: the
/// single-beam `Grid`.
struct LidarPattern : std::variant<Grid, Rings, Explicit> {
  using variant::variant;
  bool operator==(const LidarPattern&) const = default;
};

constexpr auto serde_declaration(std::type_identity<LidarPattern>) {
  using namespace serde;
  return variant_enum<LidarPattern>(
      "LidarPattern",
      struct_variant<Grid>("Grid", field("hscan", &Grid::hscan), field("vscan", &Grid::vscan),
                           field("hrange", &Grid::hrange), field("vrange", &Grid::vrange)),
      struct_variant<Rings>("Rings", field("elevations", &Rings::elevations), field("hscan", &Rings::hscan),
                            field("hrange", &Rings::hrange)),
      struct_variant<Explicit>("Explicit", field("beams", &Explicit::beams)));
}

/// Which colliders a lidar ignores so that it does not see its own mount. Documents
/// write the names in lower case.
enum class LidarExclude : std::uint8_t { None_ = 0, ParentBody = 1, ParentSubtree = 2 };

constexpr auto serde_declaration(std::type_identity<LidarExclude>) {
  using namespace serde;
  return renamed_unit_enum<LidarExclude>("LidarExclude", renamed("None_", "none"), renamed("ParentBody", "parentbody"),
                                         renamed("ParentSubtree", "parentsubtree"));
}

/// The per-beam outputs of a raycast sensor, written ray by ray in this order. A beam
/// without a hit writes distance -1 and zero point and normal.
struct LidarReturns {
  bool distance = true;
  bool point = false;
  bool normal = false;
  bool operator==(const LidarReturns&) const = default;
};

constexpr auto serde_declaration(std::type_identity<LidarReturns>) {
  using namespace serde;
  using R = LidarReturns;
  return record<R>("LidarReturns", field("distance", &R::distance), field("point", &R::point),
                   field("normal", &R::normal));
}

struct LidarSensor {
  std::optional<std::string> name;
  /// The site whose frame is the lidar frame.
  std::string site;
  /// Maximum ray distance per beam.
  float cutoff = 100.0f;
  LidarPattern pattern;
  LidarExclude exclude = LidarExclude::ParentBody;
  /// Horizontal columns reported per second (Grid and Rings, in place of `hscan`).
  std::optional<float> reportrate;
  /// Rotation rate: none takes one full frame per physics step.
  std::optional<float> hz;

  /// The name when present and `site`.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const LidarSensor&) const = default;
};

constexpr auto serde_declaration(std::type_identity<LidarSensor>) {
  using namespace serde;
  using S = LidarSensor;
  return record<S>("LidarSensor", field("name", &S::name), field("site", &S::site), field("cutoff", &S::cutoff),
                   defaulted("pattern", &S::pattern), defaulted("exclude", &S::exclude, LidarExclude::ParentBody),
                   defaulted("reportrate", &S::reportrate), defaulted("hz", &S::hz));
}

}  // namespace velkora_scene_descriptor::sensor
