#pragma once

// Height fields of a scene: samples from a binary height-field file, a PNG height
// map or an in-memory list, normalised to [0, height_scale] and boxed.

#include <expected>
#include <filesystem>
#include <map>
#include <string>

#include "common_compiler/error.hpp"
#include "tarvensim/loader/byte_map.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "velkora_scene_descriptor/hfield.hpp"

namespace tarvensim::loader::hfield {

using HFieldMap = std::map<std::string, tarvensim_core::model::hfield::HField>;

/// The height-field table of a scene with the directory its relative paths are
/// resolved against. Both operations consume the loader.
struct HFieldSetLoader {
  std::filesystem::path base_dir;
  std::map<std::string, velkora_scene_descriptor::hfield::HFieldSource> hfields;

  /// Reads every file-backed height field (all files before any conversion), then
  /// `load_from_bufs`. The first unreadable file fails the call.
  std::expected<HFieldMap, common_compiler::error::LoadError> load_hfields() &&;

  /// Converts every height field, taking the bytes of file-backed ones out of
  /// `bytes` (entries no field names stay). The first failure ends the call.
  ///
  /// A binary file is `nrow`, `ncol` (little-endian u32, not 0) then exactly
  /// nrow · ncol little-endian f32 samples, row-major; a PNG gives the red channel
  /// in [0, 1] with the image's bottom row as row 0. Every grid needs at least 2
  /// rows and 2 columns, exactly nrow · ncol finite samples. Samples s become
  /// (s − min) / (top − min) · height_scale, top being the maximum or 1 when the
  /// maximum is 0; equal samples all become 0. Spacing (dx, dy) = (2·size.x /
  /// (ncol − 1), 2·size.y / (nrow − 1)); the box spans ±(d/2)·(n − 1) and z from
  /// −1000 to the highest normalised sample.
  std::expected<HFieldMap, common_compiler::error::LoadError> load_from_bufs(ByteMap& bytes) &&;
};

}  // namespace tarvensim::loader::hfield
