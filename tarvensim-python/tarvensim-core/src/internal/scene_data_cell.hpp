#pragma once

// The worlds of one SceneData batch and the guard that every view of them shares.
//
// Borrow count: 0 free; k with the high bit clear, k readers; the high bit set, one
// writer, and with it the bit of the call that holds the cell without the
// interpreter lock, if one does. Readers add 1 (and refuse if a writer holds the
// cell); the writer swaps 0 for its bits (and refuses on any holder). Every guard
// releases on its way out. The count is changed only by atomic read-modify-write
// operations, so guards may be taken on any thread.

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"

namespace tarvensim_python::internal {

/// How long one step of a selection of `worlds` worlds took (wall seconds) in the
/// last round of steps run on a cell; zero before any.
struct StepPace {
  double seconds = 0.0;
  std::size_t worlds = 0;
};

/// Who holds the writer flag: a call under the interpreter lock, or a call that
/// runs without it (other threads may then try to touch the worlds).
enum class WriterUse { Locked, Step, ForwardKinematic };

/// Who holds a reader count: a call under the interpreter lock, or one that reads
/// the worlds while it runs without it (writers on other threads are then refused).
enum class ReaderUse { Locked, IkSolve, Plan };

/// A refused borrow of worlds that a call running without the interpreter lock
/// holds; reaches Python as RuntimeError "scene data is in use by {a step |
/// forward_kinematic | an inverse-kinematics solve | a plan} on another thread".
class CellInUse : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class SceneDataCell {
public:
  explicit SceneDataCell(std::vector<tarvensim_core::data::InstanceState> worlds) : worlds_(std::move(worlds)) {}

  std::size_t num_worlds() const { return worlds_.size(); }

private:
  friend class CellReader;
  friend class CellWriter;

  static constexpr std::size_t kBits = sizeof(std::size_t) * 8;
  static constexpr std::size_t kWriter = std::size_t{1} << (kBits - 1);
  static constexpr std::size_t kStep = std::size_t{1} << (kBits - 2);
  static constexpr std::size_t kForwardKinematic = std::size_t{1} << (kBits - 3);

  /// The bits a writer for `use` sets.
  static std::size_t writer_bits(WriterUse use);
  /// Throws CellInUse when the writer bits `count` name a call without the lock.
  static void refuse_if_unlocked_writer(std::size_t count);
  /// Throws CellInUse when a reader without the lock holds the cell.
  void refuse_if_unlocked_readers() const;

  std::atomic<std::size_t> borrow_count_{0};
  /// Readers that run without the lock, counted before they join `borrow_count_` and
  /// after they leave it, so a writer refused by their count always sees them here;
  /// `unlocked_use_` names the last one for the message.
  std::atomic<std::size_t> unlocked_readers_{0};
  std::atomic<ReaderUse> unlocked_use_{ReaderUse::Locked};
  std::vector<tarvensim_core::data::InstanceState> worlds_;
  StepPace step_pace_;
};

/// One reader count of a cell, held until destruction. Faults with "already
/// mutably borrowed" while a writer under the interpreter lock holds the cell;
/// throws CellInUse while a call without it does.
class CellReader {
public:
  explicit CellReader(SceneDataCell& cell, ReaderUse use = ReaderUse::Locked);
  ~CellReader();
  CellReader(const CellReader&) = delete;
  CellReader& operator=(const CellReader&) = delete;

  const std::vector<tarvensim_core::data::InstanceState>& worlds() const { return cell_.worlds_; }

private:
  SceneDataCell& cell_;
  bool unlocked_;
};

/// The writer flag of a cell for `use`, held until destruction. Throws CellInUse
/// while a call without the interpreter lock holds the cell (a writer, or a reader
/// of `ReaderUse` other than Locked); otherwise faults with "already immutably
/// borrowed" (readers hold it) or "already mutably borrowed" (a writer).
class CellWriter {
public:
  explicit CellWriter(SceneDataCell& cell, WriterUse use = WriterUse::Locked);
  ~CellWriter();
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  std::vector<tarvensim_core::data::InstanceState>& worlds() const { return cell_.worlds_; }
  /// The last round's step time on these worlds: how long the next call's first
  /// round will take, when it steps as many.
  StepPace& step_pace() const { return cell_.step_pace_; }

private:
  SceneDataCell& cell_;
};

}  // namespace tarvensim_python::internal
