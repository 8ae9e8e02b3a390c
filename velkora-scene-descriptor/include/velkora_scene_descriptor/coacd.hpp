/*
 * Holds the tuning values for a CoACD run as plain data and describes them to the serde layer. Two
 * small enums cover the choices that are not numbers, and the config record embeds both, so their
 * declarations serve its fields too. Nothing here checks a range; values are carried as given.
 */
#pragma once

// Approximate convex decomposition settings handed to CoACD for meshes whose source
// allows decomposition.

#include <cstdint>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::coacd {

/// Whether CoACD remeshes the input before decomposition.
enum class CoACDPreprocessMode : std::uint8_t { Auto = 0, On = 1, Off = 2 };

// The strings carry no link to the enumerators except their order, which follows the values: Auto
// 0, On 1, Off 2.
constexpr auto serde_declaration(std::type_identity<CoACDPreprocessMode>) {
  return serde::unit_enum<CoACDPreprocessMode>("CoACDPreprocessMode", "Auto", "On", "Off");
}

/// The approximation built for each part: convex hulls or boxes.
enum class CoACDApxMode : std::uint8_t { Ch = 0, Box = 1 };

constexpr auto serde_declaration(std::type_identity<CoACDApxMode>) {
  return serde::unit_enum<CoACDApxMode>("CoACDApxMode", "Ch", "Box");
}

struct CoACDConfig {
  double threshold = 0.1;
  // CoACD enforces this cap by merging parts, so it takes effect only with `merge` on.
  std::int32_t max_convex_hull = 64;
  CoACDPreprocessMode preprocess_mode = CoACDPreprocessMode::Auto;
  std::int32_t prep_resolution = 50;
  std::int32_t sample_resolution = 2000;
  std::int32_t mcts_nodes = 20;
  std::int32_t mcts_iteration = 5;
  std::int32_t mcts_max_depth = 1;
  bool pca = false;
  bool merge = false;
  bool decimate = false;
  // Takes effect only with `decimate` on, as `extrude_margin` does only with `extrude`.
  std::int32_t max_ch_vertex = 256;
  bool extrude = false;
  double extrude_margin = 0.01;
  CoACDApxMode apx_mode = CoACDApxMode::Ch;
  std::uint32_t seed = 0;
  bool real_metric = false;

  // Compares every member, the doubles exactly, so configs differing only in `seed` are unequal.
  bool operator==(const CoACDConfig&) const = default;
};

constexpr auto serde_declaration(std::type_identity<CoACDConfig>) {
  using namespace serde;
  using C = CoACDConfig;
  // A new member joins the comparison by itself but must be listed here to be serialised.
  return record<C>("CoACDConfig", field("threshold", &C::threshold), field("max_convex_hull", &C::max_convex_hull),
                   field("preprocess_mode", &C::preprocess_mode), field("prep_resolution", &C::prep_resolution),
                   field("sample_resolution", &C::sample_resolution), field("mcts_nodes", &C::mcts_nodes),
                   field("mcts_iteration", &C::mcts_iteration), field("mcts_max_depth", &C::mcts_max_depth),
                   field("pca", &C::pca), field("merge", &C::merge), field("decimate", &C::decimate),
                   field("max_ch_vertex", &C::max_ch_vertex), field("extrude", &C::extrude),
                   field("extrude_margin", &C::extrude_margin), field("apx_mode", &C::apx_mode),
                   field("seed", &C::seed), field("real_metric", &C::real_metric));
}

}  // namespace velkora_scene_descriptor::coacd
