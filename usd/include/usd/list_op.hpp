#pragma once

// USD list operations: either an explicit list, or edits of the weaker opinion's list.

#include <string>
#include <vector>

namespace usd {

struct LayerOffset {
  double offset = 0.0;
  double scale = 1.0;
  bool operator==(const LayerOffset&) const = default;
};

/// One reference or payload: an asset (empty for an internal arc) and a prim path
/// (empty for the target layer's default prim).
struct CompositionArc {
  std::string asset_path;
  std::string prim_path;
  LayerOffset layer_offset;
  bool operator==(const CompositionArc&) const = default;
};

template <class T>
struct ListOp {
  bool is_explicit = false;
  std::vector<T> explicit_items;
  std::vector<T> added_items;
  std::vector<T> prepended_items;
  std::vector<T> appended_items;
  std::vector<T> deleted_items;
  std::vector<T> ordered_items;
  bool operator==(const ListOp&) const = default;
};

}  // namespace usd
