#pragma once

// The worlds of one SceneData batch and the guard that every view of them shares.
//
// Borrow count: 0 free; k with the high bit clear, k readers; the high bit set, one
// writer, and with it the bit of the call that holds the cell without the
// interpreter lock, if one does. Readers add 1 (and refuse if a writer holds the
// cell); the writer swaps 0 for its bits (and refuses on any holder). Every guard
// releases on its way out. The count is changed only by atomic read-modify-write
// operations, so guards may be taken on any thread; every guard that a call holds
// without the lock is taken while the call still holds it.
//
// A step records the thread that runs it. Code that runs on that thread while the
// step holds the cell can only be a signal handler run between two of its rounds: it
// may read the worlds (they rest meanwhile) but not write or step them.
//
// The child of a fork made while another thread stepped the worlds (or ran their
// forward kinematics) without the lock has them as that thread left them at the
// instant of the fork: some worlds a step further than others, a world's records half
// inserted. The child marks such a cell torn: every guard refuses it (CellTorn) until
// a reset of every world replaces them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "internal/batch_view.hpp"
#include "binding_kit/fork_marks.hpp"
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
enum class ReaderUse { Locked, IkSolve, Plan, RenderSync };

/// A refused borrow of worlds that a call running without the interpreter lock
/// holds; reaches Python as RuntimeError "scene data is in use by {a step |
/// forward_kinematic | an inverse-kinematics solve | a plan | a render sync} on
/// another thread", "another view of the same batch is being stepped" (a step of
/// another selection of the same worlds) or "scene data is being stepped by this
/// thread (from a signal handler)".
class CellInUse : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// A guard refused on worlds that a fork tore (see above); reaches Python as
/// RuntimeError "scene data was being stepped by another thread when this process was
/// forked; reset it or write its state".
class CellTorn : public std::runtime_error {
public:
  CellTorn();
};

class SceneDataCell final : public binding_kit::ForkClearedMarks {
public:
  explicit SceneDataCell(std::vector<tarvensim_core::data::InstanceState> worlds) : worlds_(std::move(worlds)) {}
  /// Torn worlds are left undestroyed (see `made_whole`).
  ~SceneDataCell() override;

  /// Frees the marks of the parent's threads, marking the worlds torn when one of them
  /// was writing them without the lock.
  void clear_in_child() override;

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
  /// Throws CellInUse when the writer bits `count` name a call without the lock;
  /// `step_of` is the selection of a step asking, else null.
  void refuse_if_unlocked_writer(std::size_t count, const DataIndices* step_of) const;
  /// Whether the writer bits `count` are those of a step that this thread runs.
  bool stepped_by_this_thread(std::size_t count) const;
  /// Throws CellInUse when a reader without the lock holds the cell.
  void refuse_if_unlocked_readers() const;
  /// Throws CellTorn when a fork tore the worlds.
  void refuse_if_torn() const;
  /// Replaces torn worlds by copies of `fresh`, the cell then whole again (nothing
  /// changes when the copies cannot be made); returns the cell. Under the lock: a torn
  /// cell admits no guard that runs without it.
  SceneDataCell& made_whole(const tarvensim_core::data::InstanceState& fresh);
  /// Puts `replacement` in the torn worlds' place without destroying them, as their
  /// records may hold pointers that the parent's step had half written.
  void abandon_torn_worlds(std::vector<tarvensim_core::data::InstanceState> replacement);

  std::atomic<std::size_t> borrow_count_{0};
  /// Readers that run without the lock, counted before they join `borrow_count_` and
  /// after they leave it, so a writer refused by their count always sees them here;
  /// `unlocked_use_` names the last one for the message.
  std::atomic<std::size_t> unlocked_readers_{0};
  std::atomic<ReaderUse> unlocked_use_{ReaderUse::Locked};
  /// The thread of the step holding the cell (a default id when none does): set by the
  /// step once it holds the cell, cleared before it lets go, so a thread finds its own
  /// id here only while it runs that step.
  std::atomic<std::thread::id> step_thread_{};
  /// `selection_tag` of the worlds the holding step selects.
  std::atomic<std::uintptr_t> step_selection_{0};
  /// Set in the child of a fork that tore the worlds; cleared by `made_whole`.
  bool torn_ = false;
  std::vector<tarvensim_core::data::InstanceState> worlds_;
  StepPace step_pace_;
};

/// One reader count of a cell, held until destruction. Faults with "already
/// mutably borrowed" while a writer under the interpreter lock holds the cell;
/// throws CellInUse while a call without it does, CellTorn on worlds a fork tore.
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
  std::uint64_t generation_;
};

/// The writer flag of a cell for `use`, held until destruction. Throws CellInUse
/// while a call without the interpreter lock holds the cell (a writer, or a reader
/// of `ReaderUse` other than Locked); otherwise faults with "already immutably
/// borrowed" (readers hold it) or "already mutably borrowed" (a writer); throws
/// CellTorn on worlds that a fork tore. A step
/// names the worlds it selects (`selection`), which a refused step compares with its own.
class CellWriter {
public:
  explicit CellWriter(SceneDataCell& cell, WriterUse use = WriterUse::Locked, const DataIndices* selection = nullptr);
  /// The writer flag under the lock for a reset of every world to `fresh`: on worlds
  /// that a fork tore it replaces them first (their memory is left as it is: freeing
  /// them could follow a pointer the parent's step had half written).
  CellWriter(SceneDataCell& cell, const tarvensim_core::data::InstanceState& fresh);
  ~CellWriter();
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  std::vector<tarvensim_core::data::InstanceState>& worlds() const { return cell_.worlds_; }
  /// The last round's step time on these worlds: how long the next call's first
  /// round will take, when it steps as many.
  StepPace& step_pace() const { return cell_.step_pace_; }

private:
  SceneDataCell& cell_;
  bool step_;
  std::uint64_t generation_;
};

}  // namespace tarvensim_python::internal
