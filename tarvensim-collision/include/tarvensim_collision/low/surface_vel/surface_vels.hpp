#pragma once

// The surface velocities of moving contact surfaces (conveyor belts and
// rollers) for one step.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <Eigen/Core>

namespace tarvensim_collision::low::surface_vel {

/// One degree of freedom driving a surface: the surface velocity at the contact
/// point (world frame) per unit of that degree of freedom's velocity.
struct SurfaceVelEntry {
  std::uint64_t dof = 0;
  Eigen::Vector3f direction = Eigen::Vector3f::Zero();

  friend bool operator==(const SurfaceVelEntry&, const SurfaceVelEntry&) = default;
};

/// The entries of one (link, contact) key.
struct SurfaceVelSpan {
  std::uint64_t start = 0;
  std::uint64_t count = 0;
  /// The articulation of the driving degrees of freedom (all ones: none).
  std::uint64_t articulation = ~std::uint64_t{0};

  friend bool operator==(const SurfaceVelSpan&, const SurfaceVelSpan&) = default;
};

/// Entries filed under (link, contact index): the contact rows of that contact
/// add, at each entry's degree of freedom, direction · (row direction), so that
/// the link's surface counts as moving with the driving joints.
class SurfaceVels {
public:
  /// Appends one entry under (link, contact). A key that already has entries
  /// faults with "Surface velocity already exists for this link and contact
  /// index ({link},{contact})" and changes nothing.
  void add(std::uint64_t link, std::uint64_t contact, SurfaceVelEntry entry, std::uint64_t articulation);
  /// The span of the key, if any.
  std::optional<SurfaceVelSpan> find(std::uint64_t link, std::uint64_t contact) const;
  /// The entries of a span.
  std::span<const SurfaceVelEntry> entries_of(const SurfaceVelSpan& span) const;
  bool empty() const { return entries.empty(); }
  /// No entries and no keys; capacities stay.
  void clear();

  std::vector<SurfaceVelEntry> entries;

private:
  struct KeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
      return std::hash<std::uint64_t>{}(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
    }
  };
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, SurfaceVelSpan, KeyHash> spans_;
};

}  // namespace tarvensim_collision::low::surface_vel
