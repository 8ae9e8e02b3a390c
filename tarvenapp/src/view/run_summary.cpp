/*
 * Builds one text line per world with its step count and a hash of its `dof_pos` values, so that
 * runs can be compared by their lines.
 */
#include "tarvenapp/view/run_summary.hpp"

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim_core/anyset/type_id.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvenapp::view {

std::uint64_t state_hash(std::span<const float> values) {
  // Hashes the raw bytes and not the numeric values, so a change in the last bit counts, and a
  // lone 0.0 and -0.0 differ although they compare equal.
  const std::span<const std::byte> bytes = std::as_bytes(values);
  return tarvensim_core::anyset::fnv1a(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> run_summary(const tarvensim::TarvenSim& sim) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < sim.instances.instances.size(); ++i) {
    const tarvensim_core::data::InstanceState& state = sim.instances.instances[i].state;
    // A world without `FrameData` is still listed, with 0 steps.
    const auto* frame = state.try_get<tarvensim::plugins::frame::FrameData>();
    const auto& dofs = tarvensim_core::query::query<const tarvensim_core::data::kinematics::DofKinematics&>(state);
    lines.push_back(
        fmt::format("world {}: {} steps, dof_pos hash {:016x}", i, frame ? frame->frame : 0, state_hash(dofs.dof_pos)));
  }
  return lines;
}

}  // namespace tarvenapp::view
