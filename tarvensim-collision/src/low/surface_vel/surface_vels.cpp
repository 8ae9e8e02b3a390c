/*
 * Stores surface velocity entries in one flat list and maps each (link, contact index) key to its
 * slice of that list, so a reader finds the slice first and then reads the entries through it.
 */
#include "tarvensim_collision/low/surface_vel/surface_vels.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_collision::low::surface_vel {

void SurfaceVels::add(std::uint64_t link, std::uint64_t contact, SurfaceVelEntry entry, std::uint64_t articulation) {
  // The start is the list size before the push below: a third entry gets start 2 and count 1.
  const auto [it, inserted] = spans_.try_emplace({link, contact}, SurfaceVelSpan{entries.size(), 1, articulation});
  if (!inserted) {
    tarven_utils::fault(
        fmt::format("Surface velocity already exists for this link and contact index ({},{})", link, contact));
  }
  entries.push_back(entry);
}

std::optional<SurfaceVelSpan> SurfaceVels::find(std::uint64_t link, std::uint64_t contact) const {
  const auto it = spans_.find({link, contact});
  if (it == spans_.end()) return std::nullopt;
  return it->second;
}

std::span<const SurfaceVelEntry> SurfaceVels::entries_of(const SurfaceVelSpan& span) const {
  // Comparing the count with the room left after start, not start + count with the size, keeps
  // huge unsigned values from wrapping past the check.
  if (span.start > entries.size() || span.count > entries.size() - span.start) {
    tarven_utils::fault(fmt::format("surface velocity entries {}..{} out of range ({})", span.start,
                                    span.start + span.count, entries.size()));
  }
  return std::span(entries).subspan(span.start, span.count);
}

void SurfaceVels::clear() {
  entries.clear();
  spans_.clear();
}

}  // namespace tarvensim_collision::low::surface_vel
