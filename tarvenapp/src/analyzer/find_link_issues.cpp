/*
 * Scans the DOF velocities of the first simulation instance for NaN or oversized values and
 * charges each one to the link that owns the DOF. The per-link ranges from `link_dof_ranges` are
 * first inverted into a DOF-to-link table, so the velocities need only one pass.
 */
#include <cmath>
#include <vector>

#include "link_dofs.hpp"
#include <fmt/core.h>

#include "tarvenapp/analyzer/analysis_report.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvenapp::analyzer {

namespace {

constexpr float kLargeDofVelocity = 1'000'000.0f;

// NaN needs its own test because every ordered comparison with it is false; infinities are caught
// by the magnitude test.
bool is_large(float velocity) { return std::isnan(velocity) || std::abs(velocity) > kLargeDofVelocity; }

}  // namespace

std::optional<LinkIssues> find_link_issues(const tarvensim::TarvenSim& sim) {
  if (!sim.model || sim.instances.instances.empty()) return std::nullopt;
  const auto& velocities =
      sim.instances.instances.front().state.get<tarvensim_core::data::kinematics::DofKinematics>().dof_vel;
  const tarvensim_hl::model::SceneTreeViewer view(*sim.model);
  std::vector<std::optional<std::uint64_t>> link_of_dof(velocities.size());
  const auto ranges = link_dof_ranges(view);
  for (std::uint64_t link = 0; link < ranges.size(); ++link) {
    if (!ranges[link]) continue;
    const DofRange range = *ranges[link];
    if (range.first + range.count > link_of_dof.size()) {
      tarven_utils::fault(fmt::format("DOF range {}..{} of link {} is beyond the {} DOFs", range.first,
                                      range.first + range.count, link, link_of_dof.size()));
    }
    // Where ranges overlap, the link with the higher index keeps the DOF.
    for (std::uint64_t dof = range.first; dof < range.first + range.count; ++dof) link_of_dof[dof] = link;
  }
  LinkIssues issues;
  // Large velocities on DOFs that no link claims are dropped, so the result can be present yet
  // empty.
  for (std::size_t dof = 0; dof < velocities.size(); ++dof)
    if (is_large(velocities[dof]) && link_of_dof[dof]) issues[*link_of_dof[dof]] = IssueKind::LargeDofVelocity;
  return issues;
}

}  // namespace tarvenapp::analyzer
