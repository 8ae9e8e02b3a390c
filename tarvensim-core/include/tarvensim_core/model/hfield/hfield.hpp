#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "phys_geom/aabb3.hpp"
#include "tarven_utils/asset.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvensim_core::model::hfield {

/// A height-field asset: a grid of `nrow` × `ncol` height samples, row-major
/// (sample of row r, column c at r · ncol + c), kept in the model's
/// `AssetSet<HField>` and referred to by index from `Shape::HField`.
struct HField {
  std::vector<float> heights;
  std::optional<std::string> name;
  std::uint64_t nrow = 0;
  std::uint64_t ncol = 0;
  std::array<float, 2> size{1.0f, 1.0f};
  /// The field's box in its shape frame.
  phys_geom::aabb3::Aabb3 bound;
};

}  // namespace tarvensim_core::model::hfield

/// A height field is found in its asset set by its optional `name`.
template <>
struct tarven_utils::asset::AssetNameTraits<tarvensim_core::model::hfield::HField> {
  static std::optional<std::string> name(const tarvensim_core::model::hfield::HField& field) { return field.name; }
};

TARVEN_TYPE_NAME(tarvensim_core::model::hfield::HField, "tarvensim_core::model::hfield::HField");
