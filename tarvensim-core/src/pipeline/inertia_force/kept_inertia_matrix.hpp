#pragma once

// The last small mass matrix a thread's composite-rigid-body walk formed, with what it
// was formed from.
//
// The walk reads the model (its links, joints and articulations), the links' inertias
// and their parent transforms. A free body at rest (a sphere on the ground) has the
// same transforms, bit for bit, from step to step, and the walk then gives what it gave
// the last step: some 1,400 instructions for a free body's six rows. The record is keyed
// by the model's identity, the walk's skip bound and the bits of every transform and
// inertia, so that a hit is the walk's own result whatever world or thread asks. Only a
// model of a few links and entries is recorded. A miss costs the compare and the
// record's copy, and a record that keeps missing is looked at now and then only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::pipeline::inertia_force {

class KeptInertiaMatrix {
public:
  using Transform = velkora_math::spatial::transform::PluckerTransform;
  using Inertia = velkora_math::spatial::spatial_inertia::RigidBodyInertia;

  /// Models of up to this many links (the world link and a free body's two) and mass
  /// matrix entries (eight rows) are recorded.
  static constexpr std::size_t kMaxLinks = 4;
  static constexpr std::size_t kMaxEntries = 64;

  /// A record that keeps missing (a thread stepping worlds in turn, or a body that
  /// moves) is compared with every kLookEvery-th walk only: the others cost a count.
  static constexpr std::uint64_t kLookEvery = 16;

  /// What the walk reads besides the model's structure.
  struct Inputs {
    std::uint64_t model_uid;
    std::uint64_t skip_from_dofs;
    std::span<const Transform> parent_transforms;
    std::span<const Inertia> inertias;
  };

  /// Whether a walk over this many transforms and inertias into a matrix of `entries`
  /// entries is small enough to be recorded.
  static bool fits(std::size_t transforms, std::size_t inertias, std::size_t entries) {
    return transforms <= kMaxLinks && inertias <= kMaxLinks && entries <= kMaxEntries;
  }

  /// Whether the record is looked at for the next walk that fits: after a hit or a
  /// single miss, then every kLookEvery-th walk.
  bool looks() const { return misses_ < 2 || misses_ % kLookEvery == 0; }

  /// Whether `inputs` are the recorded walk's, bit for bit, and `matrix` has its size.
  bool holds(const Inputs& inputs, std::span<const float> matrix) const {
    return valid_ && inputs.model_uid == model_uid_ && inputs.skip_from_dofs == skip_from_dofs_ &&
           inputs.parent_transforms.size() == transform_count_ && inputs.inertias.size() == inertia_count_ &&
           matrix.size() == entry_count_ &&
           std::memcmp(inputs.parent_transforms.data(), transforms_.data(), transform_count_ * sizeof(Transform)) ==
               0 &&
           std::memcmp(inputs.inertias.data(), inertias_.data(), inertia_count_ * sizeof(Inertia)) == 0;
  }

  /// Writes the recorded walk's matrix into `matrix`; only after `holds(…, matrix)`.
  void replay(std::span<float> matrix) {
    misses_ = 0;
    std::copy_n(entries_.data(), entry_count_, matrix.data());
  }

  /// Counts a walk that fits but is not the recorded one (or was not compared with it)
  /// and, when it is to be recorded, forgets the record: called before the walk, so that
  /// a walk that faults leaves no record behind.
  void missed(bool recording) {
    if (recording) valid_ = false;
    ++misses_;
  }

  /// Records the walk over `inputs` and the matrix it formed; both must fit.
  void keep(const Inputs& inputs, std::span<const float> matrix) {
    if (!fits(inputs.parent_transforms.size(), inputs.inertias.size(), matrix.size())) {
      tarven_utils::fault(fmt::format("a walk over {} transforms and {} inertias into {} entries kept as small",
                                      inputs.parent_transforms.size(), inputs.inertias.size(), matrix.size()));
    }
    model_uid_ = inputs.model_uid;
    skip_from_dofs_ = inputs.skip_from_dofs;
    transform_count_ = inputs.parent_transforms.size();
    inertia_count_ = inputs.inertias.size();
    entry_count_ = matrix.size();
    std::copy_n(inputs.parent_transforms.data(), transform_count_, transforms_.data());
    std::copy_n(inputs.inertias.data(), inertia_count_, inertias_.data());
    std::copy_n(matrix.data(), entry_count_, entries_.data());
    valid_ = true;
  }

private:
  // The keys are compared as bytes: neither type may hold padding.
  static_assert(sizeof(Transform) == 12 * sizeof(float));
  static_assert(sizeof(Inertia) == 10 * sizeof(float));

  bool valid_ = false;
  /// Walks since the last hit that were not the recorded one.
  std::uint64_t misses_ = 0;
  std::uint64_t model_uid_ = 0;
  std::uint64_t skip_from_dofs_ = 0;
  std::size_t transform_count_ = 0;
  std::size_t inertia_count_ = 0;
  std::size_t entry_count_ = 0;
  std::array<Transform, kMaxLinks> transforms_{};
  std::array<Inertia, kMaxLinks> inertias_{};
  std::array<float, kMaxEntries> entries_{};
};

}  // namespace tarvensim_core::pipeline::inertia_force
