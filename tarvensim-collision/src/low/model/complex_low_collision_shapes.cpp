/*
 * Registers signed distance fields and height fields with the collision backend and records the
 * shape ids it hands out. SDF ids are kept by position and height field ids by asset index, and
 * shape conversion later looks them up the same way. A field that fails to build is handled
 * differently in each case: an SDF returns an error and records nothing, while a height field
 * prints a message and records the null id.
 */
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"

#include <cstdio>

#include <fmt/core.h>

#include "phys_collision/height_field/shape.hpp"
#include "phys_collision/shapes/sdf/sdf_shape.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_core/model/hfield/grid.hpp"

namespace tarvensim_collision::low::model {

namespace {

using phys_collision::height_field::shape::HeightField;
using tarvensim_core::model::hfield::HField;

/// The asset's heights with the row order reversed (its last row first).
std::vector<float> reversed_rows(const HField& asset) {
  // Reads nrow * ncol heights, so the caller must have checked that the asset holds that many.
  std::vector<float> heights;
  heights.reserve(asset.heights.size());
  // The test runs before the decrement, so the unsigned counter goes from nrow - 1 down to 0 and
  // zero rows do nothing. With 2 rows of 3, heights 0 1 2 3 4 5 become 3 4 5 0 1 2.
  for (std::uint64_t row = asset.nrow; row-- > 0;) {
    const auto first = asset.heights.begin() + static_cast<std::ptrdiff_t>(row * asset.ncol);
    heights.insert(heights.end(), first, first + static_cast<std::ptrdiff_t>(asset.ncol));
  }
  return heights;
}

}  // namespace

std::string SdfShapeError::message() const {
  return fmt::format("failed to create backend SDF octree field: {}", cause.message());
}

std::expected<void, SdfShapeError> ComplexLowCollisionShapes::add_sdf_octree(
    const morton_octree::octree::MortonOctree<phys_collision::shapes::sdf::SdfCornerValues>& octree) {
  using phys_collision::shapes::sdf::SdfShape;
  auto field = phys_collision::shapes::sdf::SdfOctreeField::from_octree(octree);
  if (!field) return std::unexpected(SdfShapeError{field.error()});
  // The position in sdf_ids is the id that a collider's SDF shape refers to, so the order of calls
  // matters.
  sdf_ids.push_back(shape_sets.set_mut<SdfShape>().insert(SdfShape(std::move(*field))));
  return {};
}

void ComplexLowCollisionShapes::add_height_fields(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                  const tarven_utils::asset::AssetSet<HField>& hfields) {
  for (const auto& collider : scene.colliders) {
    const auto* shape = std::get_if<tarvensim_core::model::collider::Shape::HField>(&collider.shape.value);
    // Colliders may share an asset. The first one builds it and the rest reuse the entry,
    // including a null one, so a failure is printed once per asset.
    if (shape == nullptr || hfield_ids.contains(shape->index)) continue;
    if (shape->index >= hfields.len()) tarven_utils::fault("invalid height field id");
    const HField& asset = hfields.at(shape->index);
    // A grid of the wrong length goes to the height field as it is, which refuses it.
    std::vector<float> heights = asset.heights.size() == asset.nrow * asset.ncol ? reversed_rows(asset) : asset.heights;
    // The shape's x is the asset's x and its z the asset's −y (rows reversed above).
    const tarvensim_core::model::hfield::HFieldGrid grid = tarvensim_core::model::hfield::sample_grid(asset);
    auto built = HeightField::new_basic(asset.nrow, asset.ncol, std::move(heights), grid.spacing_x, grid.spacing_y);
    if (!built) {
      fmt::print("Failed to create height field for Hfield {}, error = {}\n", tarven_utils::text::debug(asset.name),
                 phys_collision::height_field::shape::debug(built.error()));
      std::fflush(stdout);
      // The null id converts to no shape, whereas an absent entry would be a fault in
      // convert_shape.
      hfield_ids.emplace(shape->index, phys_collision::shapes::NULL_SHAPE_ID);
      continue;
    }
    hfield_ids.emplace(shape->index, shape_sets.set_mut<HeightField>().insert(std::move(*built)));
  }
}

}  // namespace tarvensim_collision::low::model
