#pragma once

// What a thread's last run of a pure computation over a small model gave, with what it read.
//
// A stage whose result depends on the model and a few world arrays alone (a mass matrix on
// the links' transforms and inertias, the degrees of freedom's world axes on the
// transforms) gives a free body at rest (a sphere on the ground) the same result, bit for
// bit, from step to step. The record is keyed by the model's identity and the bytes of
// every other input, so that a hit is the computation's own result whatever world, model
// copy or thread asks; only inputs and results of a few hundred bytes are recorded. A miss
// costs the compare and the record's copy, and a record that keeps missing is looked at
// now and then only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/model_uid.hpp"

namespace tarvensim_core::pipeline {

/// The bytes of `value`, or of every element of `values`. A type compared this way must
/// hold no padding.
template <class T>
std::span<const std::byte> bytes_of(const T& value) {
  return std::as_bytes(std::span<const T, 1>(&value, 1));
}
template <class T>
std::span<const std::byte> bytes_of(const std::vector<T>& values) {
  return std::as_bytes(std::span<const T>(values));
}

/// The record of a computation whose inputs besides the model are `kRuns` byte runs and
/// whose result is up to `kMaxValues` floats.
template <std::size_t kRuns, std::size_t kMaxValues>
class KeptSmallResult {
public:
  /// The inputs besides the model, each the bytes of a value or an array: an array's
  /// length is part of the key.
  using Key = std::array<std::span<const std::byte>, kRuns>;

  /// Keys of up to this many bytes (a free body's three transforms and inertias, some
  /// 300) are recorded.
  static constexpr std::size_t kMaxKeyBytes = 512;

  /// A record that keeps missing (a thread stepping worlds in turn, or a body that
  /// moves) is compared with every kLookEvery-th run only: the others cost a count.
  static constexpr std::uint64_t kLookEvery = 16;

  /// Whether a run over `key` giving `values` floats is small enough to be recorded.
  static bool fits(const Key& key, std::size_t values) {
    std::size_t bytes = 0;
    for (const auto& run : key) bytes += run.size();
    return bytes <= kMaxKeyBytes && values <= kMaxValues;
  }

  /// Whether the record is looked at for the next run that fits: after a hit or a
  /// single miss, then every kLookEvery-th run.
  bool looks() const { return misses_ < 2 || misses_ % kLookEvery == 0; }

  /// Whether the model's identity and `key` are the recorded run's, byte for byte.
  bool holds(std::uint64_t model_uid, const Key& key) const {
    if (!valid_ || model_uid != model_uid_) return false;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < kRuns; ++k) {
      if (key[k].size() != run_sizes_[k] ||
          std::memcmp(key[k].data(), key_bytes_.data() + offset, key[k].size()) != 0) {
        return false;
      }
      offset += key[k].size();
    }
    return true;
  }

  /// The recorded run's result into `out`, which must have its size; only after `holds`. By
  /// memcpy: inlined, the copy is a loop of 16-byte moves (36 floats, 45 instructions).
  void replay(std::span<float> out) {
    const std::span<const float> kept = replayed(out.size());
    std::memcpy(out.data(), kept.data(), kept.size_bytes());
  }

  /// The recorded run's result of `count` values, read in place; only after `holds`. A
  /// caller that splits it copies each part once, not the whole through a buffer first.
  std::span<const float> replayed(std::size_t count) {
    if (count != value_count_) {
      tarven_utils::fault(fmt::format("a kept result of {} values replayed into {}", value_count_, count));
    }
    misses_ = 0;
    return {values_.data(), value_count_};
  }

  /// Counts a run that fits but is not the recorded one (or was not compared with it)
  /// and, when it is to be recorded, forgets the record: called before the run, so that
  /// a run that faults leaves no record behind.
  void missed(bool recording) {
    if (recording) valid_ = false;
    ++misses_;
  }

  /// Records the run over the model `model_uid` and `key` and its result; both must fit.
  void keep(std::uint64_t model_uid, const Key& key, std::span<const float> result) {
    if (!fits(key, result.size())) {
      tarven_utils::fault(fmt::format("a result of {} values kept as small", result.size()));
    }
    std::size_t offset = 0;
    for (std::size_t k = 0; k < kRuns; ++k) {
      run_sizes_[k] = key[k].size();
      std::copy_n(key[k].data(), key[k].size(), key_bytes_.data() + offset);
      offset += key[k].size();
    }
    model_uid_ = model_uid;
    value_count_ = result.size();
    std::copy_n(result.data(), value_count_, values_.data());
    valid_ = true;
  }

  /// The pools keep the record as it is for their next taker: keyed by its whole input,
  /// it is right for any caller.
  void reset() {}

private:
  bool valid_ = false;
  /// Runs since the last hit that were not the recorded one.
  std::uint64_t misses_ = 0;
  std::uint64_t model_uid_ = 0;
  std::array<std::size_t, kRuns> run_sizes_{};
  std::array<std::byte, kMaxKeyBytes> key_bytes_{};
  std::size_t value_count_ = 0;
  std::array<float, kMaxValues> values_{};
};

/// The result of `compute` (which writes it into `result`, `size` values), or the record's
/// when it holds the model and `key`: `result` is then sized and filled, and left as it was
/// when the computation faults. A model without an identity (put together by hand) and a
/// run too large to record always compute.
template <std::size_t kRuns, std::size_t kMaxValues, class Compute>
void replay_or_compute(KeptSmallResult<kRuns, kMaxValues>& record, const model::Model& model,
                       const typename KeptSmallResult<kRuns, kMaxValues>::Key& key, std::size_t size,
                       std::vector<float>& result, Compute&& compute) {
  const model::ModelUid* uid =
      KeptSmallResult<kRuns, kMaxValues>::fits(key, size) ? model.store().try_get<model::ModelUid>() : nullptr;
  if (uid == nullptr) {
    compute();
    return;
  }
  const bool looks = record.looks();
  if (looks && record.holds(uid->value, key)) {
    result.resize(size);
    record.replay(result);
    return;
  }
  record.missed(looks);
  compute();
  if (looks) record.keep(uid->value, key, result);
}

}  // namespace tarvensim_core::pipeline
