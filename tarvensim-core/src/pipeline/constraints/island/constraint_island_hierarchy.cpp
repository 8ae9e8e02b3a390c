#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints::island {

namespace {

using model::articulation::Articulation;

/// The running state of the walk over the sorted keys: the open group and the
/// open island, closed (pushed) when the key's group or island changes.
class Layout {
public:
  Layout(ConstraintIslandHierarchy& out, std::span<const Articulation> scene_articulations)
      : out_(out), scene_articulations_(scene_articulations) {}

  void add(const HierarchicalKey& key, std::uint64_t entry) {
    if (entry > 0 && key.island != island_root_) {
      close_group();
      close_island();
      open_island(entry);
    } else if (entry > 0 && key.group != group_root_) {
      close_group();
      open_group(entry);
    }
    island_root_ = key.island;
    group_root_ = key.group;
    append_articulation(key.articulation, entry);
  }

  /// Closes the last group and island; the total block size follows.
  void finish() {
    close_group();
    close_island();
    out_.total_block_size = global_block_offset_;
  }

private:
  void append_articulation(std::uint64_t a, std::uint64_t entry) {
    if (a >= scene_articulations_.size()) {
      tarven_utils::fault(fmt::format("articulation index {} out of range ({})", a, scene_articulations_.size()));
    }
    const Articulation& articulation = scene_articulations_[a];
    out_.articulation_slots[a] = entry;
    out_.articulations.push_back(
        {a, island_.dof_offset + group_.num_dofs, group_.num_dofs, island_index_, out_.groups.size()});
    group_.num_dofs += articulation.dof_count;
    group_.num_articulation += 1;
    group_.has_acc_damping = group_.has_acc_damping || articulation.has_acc_damping;
    island_.num_articulation += 1;
  }

  void open_group(std::uint64_t entry) { group_ = EffectiveMassGroup{entry, 0, 0, island_.block_size, false}; }

  void close_group() {
    out_.groups.push_back(group_);
    island_.block_size += group_.num_dofs * group_.num_dofs;
    island_.dof_offset += group_.num_dofs;
    island_.num_groups += 1;
    island_.has_acc_damping = island_.has_acc_damping || group_.has_acc_damping;
  }

  void open_island(std::uint64_t entry) {
    island_index_ += 1;
    island_ = OpenIsland{};
    island_.articulation_start = entry;
    island_.group_start = out_.groups.size();
    open_group(entry);
  }

  void close_island() {
    if (island_.num_articulation == 0) tarven_utils::fault("assertion failed: island.num_articulation > 0");
    out_.islands.push_back({island_.dof_offset, global_block_offset_, island_.block_size, island_.articulation_start,
                            island_.num_articulation, island_.group_start, island_.num_groups,
                            island_.has_acc_damping});
    global_block_offset_ += island_.block_size;
  }

  /// The island being laid out; `dof_offset` is the offset of its open group.
  struct OpenIsland {
    std::uint64_t dof_offset = 0;
    std::uint64_t block_size = 0;
    std::uint64_t articulation_start = 0;
    std::uint64_t num_articulation = 0;
    std::uint64_t group_start = 0;
    std::uint64_t num_groups = 0;
    bool has_acc_damping = false;
  };

  ConstraintIslandHierarchy& out_;
  std::span<const Articulation> scene_articulations_;
  std::uint32_t island_root_ = 0;
  std::uint32_t group_root_ = 0;
  std::uint64_t island_index_ = 0;
  std::uint64_t global_block_offset_ = 0;
  OpenIsland island_;
  EffectiveMassGroup group_;
};

/// The next layout's id: counted over every hierarchy of every thread, from 1.
std::uint64_t next_layout_id() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

void ConstraintIslandHierarchy::rebuild(const model::Model& model, std::span<const HierarchicalKey> keys) {
  if (laid_out_ && std::ranges::equal(laid_out_keys_, keys)) return;
  laid_out_ = false;
  layout_id_ = 0;
  lay_out(model, keys);
  laid_out_keys_.assign(keys.begin(), keys.end());
  laid_out_ = true;
  layout_id_ = next_layout_id();
}

void ConstraintIslandHierarchy::prepare_for_model(const model::Model&) {
  laid_out_ = false;
  layout_id_ = 0;
}

void ConstraintIslandHierarchy::lay_out(const model::Model& model, std::span<const HierarchicalKey> keys) {
  islands.clear();
  groups.clear();
  articulations.clear();
  if (keys.empty()) {
    articulation_slots.clear();
    dof_to_local.clear();
    island_dof_runs.clear();
    total_block_size = 0;
    return;
  }
  const auto& scene = query::query<const model::scene::LowPhyScene&>(model.store());
  const auto& scene_articulations = scene.articulations.articulations;
  // assign refills in place (the sizes repeat every step) instead of clearing
  // and growing again through the vector's general insertion path.
  articulation_slots.assign(scene_articulations.size(), kUnassigned);

  Layout layout(*this, scene_articulations);
  for (std::uint64_t entry = 0; entry < keys.size(); ++entry) layout.add(keys[entry], entry);
  layout.finish();

  dof_to_local.assign(scene.num_dof_vel, kUnassigned);
  for (const IslandArticulation& e : articulations) {
    const Articulation& articulation = scene_articulations[e.articulation];
    if (articulation.dof_start + articulation.dof_count > dof_to_local.size()) {
      tarven_utils::fault(fmt::format("degrees of freedom {}..{} of articulation {} out of range ({})",
                                      articulation.dof_start, articulation.dof_start + articulation.dof_count,
                                      e.articulation, dof_to_local.size()));
    }
    for (std::uint64_t i = 0; i < articulation.dof_count; ++i) {
      dof_to_local[articulation.dof_start + i] = e.island_dof_offset + i;
    }
  }

  // An island's local numbering covers 0 … num_dofs − 1 in its articulations'
  // order: it is a run of the scene's DOFs when every articulation starts as far
  // after the island's start as its offset says (the first, at offset 0, gives
  // the start; below its offset an articulation wraps past every start).
  island_dof_runs.assign(islands.size(), kUnassigned);
  for (std::size_t i = 0; i < islands.size(); ++i) {
    const ConstraintIsland& island = islands[i];
    std::uint64_t start = kUnassigned;
    for (std::uint64_t e = island.articulation_start; e < island.articulation_start + island.num_articulation; ++e) {
      const std::uint64_t shift = scene_articulations[articulations[e].articulation].dof_start -
                                  articulations[e].island_dof_offset;
      if (e == island.articulation_start) {
        start = shift;
      } else if (shift != start) {
        start = kUnassigned;
        break;
      }
    }
    if (start != kUnassigned && start + island.num_dofs <= scene.num_dof_vel) {
      island_dof_runs[i] = start;
    }
  }
}

}  // namespace tarvensim_core::pipeline::constraints::island
