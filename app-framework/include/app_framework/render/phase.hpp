#pragma once

// Render phases: what each view draws in one pass, collected in Queue and drawn in the
// pass's system.
//   BinnedRenderPhase<P>  items grouped into batch sets (P::BatchSetKey: pipeline, draw
//                         function, material) and bins within them (P::BinKey: the
//                         mesh), drawn in key order — opaque, alpha-mask and prepass phases
//   SortedRenderPhase<P>  items drawn in order of their sort key (P::Item::sort_key) —
//                         the transparent phase, back to front
//   DrawFunctions<P>      the registry of draw functions items name by id

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::render {

class RenderPass;

using DrawFunctionId = std::uint32_t;

/// One item of a binned phase as its draw function sees it.
template <class P>
struct BinnedPhaseItem {
  typename P::BatchSetKey batch_set_key;
  typename P::BinKey bin_key;
  ecs::Entity entity;
};

template <class P>
class BinnedRenderPhase {
public:
  void add(const typename P::BatchSetKey& batch_set, const typename P::BinKey& bin, ecs::Entity entity) {
    bins_[batch_set][bin].push_back(entity);
  }
  void clear() { bins_.clear(); }
  bool empty() const { return bins_.empty(); }
  std::size_t item_count() const {
    std::size_t n = 0;
    for (const auto& [set, bins] : bins_)
      for (const auto& [bin, entities] : bins) n += entities.size();
    return n;
  }
  bool contains(ecs::Entity entity) const {
    for (const auto& [set, bins] : bins_)
      for (const auto& [bin, entities] : bins)
        if (std::find(entities.begin(), entities.end(), entity) != entities.end()) return true;
    return false;
  }
  /// The items in batch-set order, bins in key order, entities in the order added.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& [set, bins] : bins_)
      for (const auto& [bin, entities] : bins)
        for (ecs::Entity entity : entities) f(BinnedPhaseItem<P>{set, bin, entity});
  }
  std::size_t batch_set_count() const { return bins_.size(); }

private:
  std::map<typename P::BatchSetKey, std::map<typename P::BinKey, std::vector<ecs::Entity>>> bins_;
};

template <class P>
class SortedRenderPhase {
public:
  using Item = typename P::Item;
  void add(Item item) { items_.push_back(std::move(item)); }
  void clear() { items_.clear(); }
  /// Sorts by sort key, keeping the order of equal keys.
  void sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.sort_key() < b.sort_key(); });
  }
  const std::vector<Item>& items() const { return items_; }
  std::size_t item_count() const { return items_.size(); }

private:
  std::vector<Item> items_;
};

/// Draw functions by id; an item names the one that draws it.
template <class P, class Item>
class DrawFunctions {
public:
  using Function = std::function<void(ecs::World& render, RenderPass& pass, ecs::Entity view, const Item& item)>;
  DrawFunctionId add(std::string name, Function function) {
    functions_.push_back({std::move(name), std::move(function)});
    return static_cast<DrawFunctionId>(functions_.size() - 1);
  }
  /// The id of the function registered under `name`; faults when there is none.
  DrawFunctionId id(const std::string& name) const {
    for (std::size_t i = 0; i < functions_.size(); ++i)
      if (functions_[i].first == name) return static_cast<DrawFunctionId>(i);
    tarven_utils::fault("No draw function named " + name);
  }
  const Function& get(DrawFunctionId id) const {
    if (id >= functions_.size()) tarven_utils::fault("No draw function with id " + std::to_string(id));
    return functions_[id].second;
  }

private:
  std::vector<std::pair<std::string, Function>> functions_;
};

}  // namespace app_framework::render
