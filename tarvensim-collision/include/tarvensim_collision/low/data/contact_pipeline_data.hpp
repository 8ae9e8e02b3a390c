#pragma once

// The per-thread scratch of the contact pipeline, rewritten by every step.

#include <cstdint>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/data/contact_constraints.hpp"
#include "tarvensim_collision/low/data/solved_impulses.hpp"
#include "tarvensim_collision/low/surface_vel/surface_vels.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"

namespace tarvensim_collision::low::data {

/// Per collider, the list of its contacts, kept as singly linked lists in one
/// node array. The list heads are indexed by collider (a step fills them for
/// every contact, so a map lookup per contact would cost more than the lists).
struct ColliderToContactMap {
  static constexpr std::uint64_t kEnd = ~std::uint64_t{0};
  struct Node {
    std::uint64_t contact = 0;
    std::uint64_t next = kEnd;
    friend bool operator==(const Node&, const Node&) = default;
  };
  struct List {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    friend bool operator==(const List&, const List&) = default;
  };

  std::vector<Node> nodes;
  /// The list of each collider index, {kEnd, kEnd} for none; grown to the largest
  /// collider listed so far and kept at that length.
  std::vector<List> lists;
  /// The colliders that have a list, in the order their lists began.
  std::vector<std::uint64_t> listed;

  /// Appends `contact` to the list of `collider`. Inline: called for both
  /// colliders of every contact of a step.
  void add(std::uint64_t collider, std::uint64_t contact) {
    const std::uint64_t node = nodes.size();
    nodes.push_back({contact, kEnd});
    if (collider >= lists.size()) list_up_to(collider);
    List& list = lists[collider];
    if (list.first == kEnd) {
      list = List{node, node};
      listed.push_back(collider);
      return;
    }
    nodes[list.last].next = node;
    list.last = node;
  }
  /// The first node of the list of `collider`, or `kEnd` when it has none.
  std::uint64_t first_node(std::uint64_t collider) const {
    return collider < lists.size() ? lists[collider].first : kEnd;
  }
  /// No collider has a list.
  bool empty() const { return listed.empty(); }
  /// The contacts of `collider`, in the order they were added.
  std::vector<std::uint64_t> contacts_of(std::uint64_t collider) const;
  void clear();

private:
  /// Grows `lists` to hold `collider`, the new lists empty.
  void list_up_to(std::uint64_t collider);
};

enum class ContactRowKind : std::uint8_t { Normal = 0, Friction = 1, Torsional = 2, Rolling = 3 };

/// One contact constraint row pushed this step.
struct ContactRow {
  /// The row's index in the unilateral buffer.
  std::uint64_t row = 0;
  std::uint64_t active_index = 0;
  std::uint64_t local_axis = 0;
  ContactRowKind kind = ContactRowKind::Normal;
};

/// Per active contact, in world axes: the force A exerts on B and the torque B
/// exerts on A (impulses divided by the time step).
struct ContactForces {
  std::vector<Eigen::Vector3f> contact_forces;
  std::vector<Eigen::Vector3f> contact_torques;
};

/// The tangent axes last generated, with the normal (bit for bit) and count they were
/// generated for. They are a function of those two alone, so they serve every later
/// step and world of the thread whose contact has that normal: a resting contact's
/// normal comes back unchanged, and a plane's contacts share one.
struct TangentAxesMemo {
  bool filled = false;
  Eigen::Vector3f normal = Eigen::Vector3f::Zero();
  std::uint64_t count = 0;
  std::vector<Eigen::Vector3f> axes;
};

class ContactPipelineData final
    : public tarvensim_core::anyset::Storable<ContactPipelineData, tarvensim_core::data::AnyPipelineData> {
public:
  ContactConstraints constraints;
  ColliderToContactMap contacting;
  std::vector<ContactRow> contact_rows;
  /// Per contact row, once the step's solve has handed them back: the impulse the
  /// world's `solved_impulses` keeps under the row's key. Empty until then.
  std::vector<float> row_impulses;
  ContactForces forces;
  /// Written by the conveyor stage after the narrow phase, consumed (and left
  /// empty) by the contact rows of the same step.
  surface_vel::SurfaceVels surface_vels;
  /// The hull pairs a detection pushes with no kept answers yet, held aside while their
  /// searches write through pointers into it, then merged into the world's list.
  KeptHullAnswersList new_hull_answers;
  /// The solved impulses of this step's rows while they are sorted into a world's
  /// `solved_impulses`.
  std::vector<SolvedImpulseRow> solved_impulse_rows;
  /// The runs of `solved_impulse_rows` while they are ordered.
  SolvedImpulseRunScratch solved_impulse_runs;
  TangentAxesMemo tangent_axes;

  /// Every array to length 0, every map emptied (spare nodes are kept).
  void clear();
};

}  // namespace tarvensim_collision::low::data

TARVEN_TYPE_NAME(tarvensim_collision::low::data::ContactPipelineData,
                 "tarvensim_collision::low::data::ContactPipelineData");
