#pragma once

// Arena of values addressed by generational ids.
//
//   id = generation · 2^32 + index
//
// The index (low 32 bits) names the slot, the generation (high 32 bits) the value
// it held when the id was made. Removing a value bumps the slot's generation, so
// every older id of that slot finds nothing from then on. Vacant slots form a
// last-in first-out free list threaded through the slots themselves; insert,
// lookup and removal are constant time.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tarven_utils/fault.hpp"
#include "vslab/slot.hpp"

namespace vslab {

/// An id type is built from and read back as the raw 64-bit id: either it
/// converts to std::uint64_t (plain std::uint64_t does) or it has `.value()`.
template <class ID>
concept SlabId = std::constructible_from<ID, std::uint64_t> &&
                 (std::convertible_to<ID, std::uint64_t> ||
                  requires(const ID& id) { { id.value() } -> std::convertible_to<std::uint64_t>; });

template <SlabId ID>
std::uint64_t raw_id(const ID& id) {
  if constexpr (std::convertible_to<ID, std::uint64_t>) {
    return static_cast<std::uint64_t>(id);
  } else {
    return static_cast<std::uint64_t>(id.value());
  }
}

template <SlabId ID, class V>
class Slab {
  using SlotType = Slot<V>;
  using Vacant = typename SlotType::Vacant;
  using Occupied = typename SlotType::Occupied;

public:
  /// One occupied slot as iteration yields it.
  template <bool Const>
  struct Entry {
    ID id;
    std::conditional_t<Const, const V&, V&> value;
  };

  /// Walks the occupied slots in index order.
  template <bool Const>
  class Iterator {
    using Slots = std::conditional_t<Const, const std::vector<SlotType>, std::vector<SlotType>>;

  public:
    using value_type = Entry<Const>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(Slots* slots, std::size_t index) : slots_(slots), index_(index) { skip_vacant(); }

    Entry<Const> operator*() const {
      auto& occupied = std::get<Occupied>((*slots_)[index_].state);
      return {ID(make_id(occupied.generation, index_)), occupied.value};
    }
    Iterator& operator++() {
      ++index_;
      skip_vacant();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

  private:
    void skip_vacant() {
      while (index_ < slots_->size() && !std::holds_alternative<Occupied>((*slots_)[index_].state)) ++index_;
    }

    Slots* slots_ = nullptr;
    std::size_t index_ = 0;
  };

  /// Stores `value` in the slot freed last, or in a new slot; returns its id.
  /// Faults with "index out of range" (after storing) when the index needs more
  /// than 32 bits.
  ID insert(V value) {
    const std::size_t index = free_head_;
    std::uint32_t generation = 1;
    if (index < slots_.size()) {
      auto* vacant = std::get_if<Vacant>(&slots_[index].state);
      tarven_utils::check(vacant != nullptr, "the free-list head is a vacant slot");
      generation = vacant->generation;
      free_head_ = vacant->next_free;
      slots_[index].state = Occupied{std::move(value), generation};
    } else {
      slots_.push_back(SlotType{Occupied{std::move(value), generation}});
      free_head_ = slots_.size();
    }
    ++len_;
    if (index > UINT32_MAX) tarven_utils::fault("index out of range");
    return ID(make_id(generation, index));
  }

  /// Takes the value out if `id` is valid; a stale or foreign id finds nothing.
  std::optional<V> remove(const ID& id) {
    const auto index = valid_index(raw_id(id));
    if (!index) return std::nullopt;
    auto& occupied = std::get<Occupied>(slots_[*index].state);
    std::optional<V> value(std::move(occupied.value));
    // The generation wraps at 2^32 (unsigned arithmetic).
    const std::uint32_t next_generation = occupied.generation + 1;
    slots_[*index].state = Vacant{free_head_, next_generation};
    free_head_ = *index;
    --len_;
    return value;
  }

  /// Empties the slab in place and keeps its slots for reuse: every slot becomes
  /// vacant with next-free = its index + 1, so the free list runs through the
  /// slots in ascending order, and every slot that held a value moves on to the
  /// next generation, so no id handed out before the reset finds anything.
  void reset() {
    for (std::size_t index = 0; index < slots_.size(); ++index) {
      auto& state = slots_[index].state;
      const std::uint32_t generation = std::holds_alternative<Occupied>(state)
                                           ? std::get<Occupied>(state).generation + 1
                                           : std::get<Vacant>(state).generation;
      state = Vacant{index + 1, generation};
    }
    len_ = 0;
    free_head_ = 0;
  }

  /// The value of a valid id, or null.
  const V* get(const ID& id) const {
    const auto index = valid_index(raw_id(id));
    return index ? &std::get<Occupied>(slots_[*index].state).value : nullptr;
  }
  V* get_mut(const ID& id) {
    const auto index = valid_index(raw_id(id));
    return index ? &std::get<Occupied>(slots_[*index].state).value : nullptr;
  }

  /// The number of values held.
  std::size_t len() const { return len_; }

  Iterator<false> begin() { return {&slots_, 0}; }
  Iterator<false> end() { return {&slots_, slots_.size()}; }
  Iterator<true> begin() const { return {&slots_, 0}; }
  Iterator<true> end() const { return {&slots_, slots_.size()}; }

private:
  static std::uint64_t make_id(std::uint32_t generation, std::size_t index) {
    return (std::uint64_t{generation} << 32) | static_cast<std::uint64_t>(index);
  }

  /// The slot index of a valid id: in range, occupied, and of the id's generation.
  std::optional<std::size_t> valid_index(std::uint64_t id) const {
    const std::size_t index = id & UINT32_MAX;
    const auto generation = static_cast<std::uint32_t>(id >> 32);
    if (index >= slots_.size()) return std::nullopt;
    const auto* occupied = std::get_if<Occupied>(&slots_[index].state);
    if (occupied == nullptr || occupied->generation != generation) return std::nullopt;
    return index;
  }

  std::vector<SlotType> slots_;
  std::size_t len_ = 0;
  std::size_t free_head_ = 0;
};

}  // namespace vslab
