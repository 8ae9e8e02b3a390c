#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

namespace vslab {

/// One slot of a slab: vacant (a link of the free list) or holding a value.
template <class V>
struct Slot {
  struct Vacant {
    std::size_t next_free;    // next vacant slot, or the slot count at the end of the list
    std::uint32_t generation; // generation the slot's next value will get
  };
  struct Occupied {
    V value;
    std::uint32_t generation;
  };

  std::variant<Vacant, Occupied> state;
};

}  // namespace vslab
