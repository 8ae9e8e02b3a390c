#pragma once

#include <compare>
#include <cstdint>

namespace tarvensim_core::pipeline::constraints::island {

/// Where an articulation belongs this step: the root of its island, the root of
/// its effective-mass group and its own index. Sorting keys lays the
/// articulations out island by island, group by group, by index.
struct HierarchicalKey {
  std::uint32_t island = 0;
  std::uint32_t group = 0;
  std::uint32_t articulation = 0;

  friend constexpr auto operator<=>(const HierarchicalKey&, const HierarchicalKey&) = default;
};

}  // namespace tarvensim_core::pipeline::constraints::island
