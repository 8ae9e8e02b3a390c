#pragma once

#include <cstdint>

namespace tarvensim_equality::low::model {

/// The body one end of a constraint is attached to: a low-level link (link 0 is
/// the world) or a mocap body. Its world transform is entry `index` of the world's
/// global transforms for a link, entry (number of links + `index`) for a mocap body.
struct Entity {
  enum class Kind : std::uint8_t { Link = 0, Mocap = 1 };

  Kind kind = Kind::Link;
  std::uint64_t index = 0;

  static constexpr Entity link(std::uint64_t index) { return {Kind::Link, index}; }
  static constexpr Entity mocap(std::uint64_t index) { return {Kind::Mocap, index}; }
  static constexpr Entity world() { return link(0); }

  bool is_mocap() const { return kind == Kind::Mocap; }
  /// A link other than the world: the only kind of end whose motion is solved for.
  bool is_moving_link() const { return kind == Kind::Link && index != 0; }
  /// Entry of the world's global transforms.
  std::uint64_t transform_index(std::uint64_t link_count) const { return is_mocap() ? link_count + index : index; }
  /// The link whose degrees of freedom move the end: link 0 for a mocap body, which
  /// the step treats as at rest.
  std::uint64_t kinematic_link() const { return is_mocap() ? 0 : index; }

  friend constexpr bool operator==(const Entity&, const Entity&) = default;
};

}  // namespace tarvensim_equality::low::model
