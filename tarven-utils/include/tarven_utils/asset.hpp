#pragma once

// A list of assets of one kind, also found by name.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/any.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_utils::asset {

/// How an asset type exposes its optional name; by default through a `name()`
/// member returning something that converts to std::optional<std::string>.
/// Specialise it for a type that names itself otherwise.
template <class T>
struct AssetNameTraits {
  static std::optional<std::string> name(const T& asset) { return asset.name(); }
};

/// Assets in insertion order (an asset's index is its position) with an index of
/// the named ones. Invariant: no two assets share a name.
template <class T>
class AssetSet final : public any::AsAny {
public:
  AssetSet() = default;

  /// Takes the assets in sequence order. A name met twice breaks the caller's
  /// invariant (its input is keyed by name): fault "asset name already exists: <name>".
  explicit AssetSet(std::vector<T> assets) {
    assets_.reserve(assets.size());
    for (T& asset : assets) {
      if (std::optional<std::string> name = AssetNameTraits<T>::name(asset)) {
        const auto [it, inserted] = name_index_.try_emplace(*name, assets_.size());
        if (!inserted) fault(fmt::format("asset name already exists: {}", it->first));
      }
      assets_.push_back(std::move(asset));
    }
  }

  std::size_t len() const { return assets_.size(); }

  /// The asset at `index`; faults past the end.
  const T& at(std::size_t index) const {
    if (index >= assets_.size()) {
      fault(fmt::format("index out of bounds: the len is {} but the index is {}", assets_.size(), index));
    }
    return assets_[index];
  }

  /// The index of the asset named `name`, or none.
  std::optional<std::size_t> index_of(const std::string& name) const {
    auto it = name_index_.find(name);
    if (it == name_index_.end()) return std::nullopt;
    return it->second;
  }

  auto begin() const { return assets_.begin(); }
  auto end() const { return assets_.end(); }

  any::AnyRef as_any() const override { return any::AnyRef::of(*this); }
  any::AnyMut as_any_mut() override { return any::AnyMut::of(*this); }

private:
  std::vector<T> assets_;
  std::unordered_map<std::string, std::size_t> name_index_;
};

}  // namespace tarven_utils::asset

template <class T>
struct tarven_utils::TypeName<tarven_utils::asset::AssetSet<T>>
    : tarven_utils::GenericTypeName<"tarven_utils::asset::AssetSet", T> {};
