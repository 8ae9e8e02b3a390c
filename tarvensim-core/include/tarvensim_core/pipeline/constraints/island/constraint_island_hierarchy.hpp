#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/hierarchical_key.hpp"

namespace tarvensim_core::model {
class Model;
}

namespace tarvensim_core::pipeline::constraints::island {

/// Articulations coupled by constraints, solved together.
struct ConstraintIsland {
  /// Σ over its groups of their degree-of-freedom counts.
  std::uint64_t num_dofs = 0;
  /// Start of its mass blocks among all islands' blocks (Σ block_size of the islands before).
  std::uint64_t block_offset = 0;
  /// Σ over its groups of n²: the storage of its dense group blocks.
  std::uint64_t block_size = 0;
  std::uint64_t articulation_start = 0;
  std::uint64_t num_articulation = 0;
  std::uint64_t group_start = 0;
  std::uint64_t num_groups = 0;
  /// Some articulation of the island has acceleration damping.
  bool has_acc_damping = false;
};

/// Articulations of one island coupled by implicit damping: their mass matrices
/// form one dense n × n block.
struct EffectiveMassGroup {
  std::uint64_t articulation_start = 0;
  std::uint64_t num_articulation = 0;
  /// n.
  std::uint64_t num_dofs = 0;
  /// Start of its n × n block in its island's block storage (Σ n² of the island's earlier groups).
  std::uint64_t block_offset = 0;
  bool has_acc_damping = false;
};

/// One articulation in island order.
struct IslandArticulation {
  /// Index in the scene's articulation list.
  std::uint64_t articulation = 0;
  /// Offset of its first degree of freedom in its island's numbering.
  std::uint64_t island_dof_offset = 0;
  /// Offset of its first degree of freedom in its group's numbering.
  std::uint64_t group_dof_offset = 0;
  std::uint64_t island = 0;
  /// Index in `groups`.
  std::uint64_t group = 0;
};

/// This step's layout of the articulations by island and effective-mass group,
/// rebuilt by `UnionStage` and read by the implicit-damping and constraint build
/// stages of the same step.
class ConstraintIslandHierarchy final : public anyset::Storable<ConstraintIslandHierarchy, data::AnyPipelineData> {
public:
  static constexpr std::uint64_t kUnassigned = std::numeric_limits<std::uint64_t>::max();

  /// Lays out the articulations of the keys, which must be sorted: island by
  /// island (a new island at every change of island root), inside an island group
  /// by group, keeping the key order. Per island, group block offsets are running
  /// sums of n² and degree-of-freedom offsets running sums of n; islands' block
  /// offsets are running sums of their block sizes. No keys give an empty
  /// hierarchy. Faults on a key whose articulation is not in the model's
  /// `LowPhyScene` (or on a missing scene). The layout is a function of the keys and
  /// the model's scene alone, so keys equal to those of the last layout keep it as it
  /// is (a world whose couplings do not change lays out nothing from step to step).
  void rebuild(const model::Model& model, std::span<const HierarchicalKey> keys);

  /// A new model: the next `rebuild` lays out whatever its keys.
  void prepare_for_model(const model::Model& model) override;

  /// Per scene articulation, its position in `articulations` (kUnassigned when not laid out).
  std::vector<std::uint64_t> articulation_slots;
  std::vector<ConstraintIsland> islands;
  /// All groups of island 0, then of island 1, …
  std::vector<EffectiveMassGroup> groups;
  /// In key order.
  std::vector<IslandArticulation> articulations;
  /// Per scene degree of freedom, its index in its island's numbering (kUnassigned when not laid out).
  std::vector<std::uint64_t> dof_to_local;
  /// Per island, the scene degree of freedom s its numbering starts from when it
  /// numbers its degrees of freedom as one run of the scene's, in the scene's
  /// order (local index = DOF − s, for the DOFs s … s + num_dofs − 1 and no
  /// other); kUnassigned otherwise.
  std::vector<std::uint64_t> island_dof_runs;
  /// Σ block_size over all islands.
  std::uint64_t total_block_size = 0;

  /// A number no other layout of any hierarchy has had, given by each layout; 0 while
  /// the fields are no layout (before the first for a model, after one that faulted).
  /// Whatever is worked out from the layout alone may be kept while this stays.
  std::uint64_t layout_id() const { return layout_id_; }

private:
  void lay_out(const model::Model& model, std::span<const HierarchicalKey> keys);

  /// Whether the fields above are the layout of `laid_out_keys_` (not before the first
  /// layout for a model, nor after a layout that faulted).
  bool laid_out_ = false;
  std::vector<HierarchicalKey> laid_out_keys_;
  std::uint64_t layout_id_ = 0;
};

}  // namespace tarvensim_core::pipeline::constraints::island

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy,
                 "tarvensim_core::pipeline::constraints::island::ConstraintIslandHierarchy");
