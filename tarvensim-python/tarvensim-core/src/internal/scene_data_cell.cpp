/*
 * Guards a batch of worlds with one atomic word that counts readers or carries a writer's flags,
 * so a conflicting borrow throws or faults at once instead of waiting. A reader adds itself first
 * and inspects the result; a writer swaps in its bits only over 0. The other atomics mostly help a
 * refused guard choose its message, and the step's thread id also lets a signal handler read.
 * After a fork the child zeroes the marks, and worlds caught mid-write refuse guards until they
 * are replaced.
 */
#include "internal/scene_data_cell.hpp"

#include <new>

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::internal {

namespace {

/// One number per selection of a cell's worlds: all, world i, or a list (by the list's
/// identity: two lists of the same worlds count as two selections).
std::uintptr_t selection_tag(const DataIndices& indices) {
  // The low two bits tell the kinds apart (01, 10, 11), so tags of different kinds never match;
  // world 5 gives 5 << 2 | 2 = 22.
  switch (indices.kind) {
    case DataIndices::Kind::All:
      return 1;
    case DataIndices::Kind::One:
      return (static_cast<std::uintptr_t>(indices.index) << 2) | 2;
    case DataIndices::Kind::Listed:
      return reinterpret_cast<std::uintptr_t>(indices.listed.get()) | 3;
  }
  tarven_utils::fault("invalid view kind");
}

}  // namespace

CellTorn::CellTorn()
    : std::runtime_error(
          "scene data was being stepped by another thread when this process was forked; reset it or write its state") {}

void SceneDataCell::clear_in_child() {
  const std::size_t count = borrow_count_.load(std::memory_order_relaxed);
  // A step that this thread runs is between two rounds (a handler forked): its worlds rest.
  if ((count & kForwardKinematic) != 0 || ((count & kStep) != 0 && !stepped_by_this_thread(count))) torn_ = true;
  // Guards taken before the fork may still be destroyed here, and their generation check makes
  // them skip the release: subtracting 1 from this 0 would wrap to all ones and read as a writer.
  borrow_count_.store(0, std::memory_order_relaxed);
  unlocked_readers_.store(0, std::memory_order_relaxed);
  step_thread_.store(std::thread::id{}, std::memory_order_relaxed);
  step_selection_.store(0, std::memory_order_relaxed);
}

std::size_t SceneDataCell::writer_bits(WriterUse use) {
  switch (use) {
    case WriterUse::Locked:
      return kWriter;
    case WriterUse::Step:
      return kWriter | kStep;
    case WriterUse::ForwardKinematic:
      return kWriter | kForwardKinematic;
  }
  tarven_utils::fault("invalid writer use");
}

bool SceneDataCell::stepped_by_this_thread(std::size_t count) const {
  return (count & kStep) != 0 && step_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Returns quietly when neither bit is set, leaving the caller to fault about a locked writer. The
// selection only picks the message; a step is refused whether the tags match or not.
void SceneDataCell::refuse_if_unlocked_writer(std::size_t count, const DataIndices* step_of) const {
  if ((count & kStep) != 0) {
    if (step_of != nullptr && selection_tag(*step_of) != step_selection_.load(std::memory_order_relaxed)) {
      throw CellInUse("another view of the same batch is being stepped");
    }
    throw CellInUse("scene data is in use by a step on another thread");
  }
  if ((count & kForwardKinematic) != 0) throw CellInUse("scene data is in use by forward_kinematic on another thread");
}

void SceneDataCell::refuse_if_unlocked_readers() const {
  if (unlocked_readers_.load() == 0) return;
  switch (unlocked_use_.load()) {
    case ReaderUse::IkSolve:
      throw CellInUse("scene data is in use by an inverse-kinematics solve on another thread");
    case ReaderUse::Plan:
      throw CellInUse("scene data is in use by a plan on another thread");
    case ReaderUse::RenderSync:
      throw CellInUse("scene data is in use by a render sync on another thread");
    case ReaderUse::Locked:
      break;
  }
  tarven_utils::fault("an unlocked reader without its use");
}

void SceneDataCell::refuse_if_torn() const {
  if (torn_) throw CellTorn();
}

SceneDataCell::~SceneDataCell() {
  if (torn_) abandon_torn_worlds({});
}

void SceneDataCell::abandon_torn_worlds(std::vector<tarvensim_core::data::InstanceState> replacement) {
  // The torn vector is left undestroyed, with every world it owns.
  new (&worlds_) std::vector<tarvensim_core::data::InstanceState>(std::move(replacement));
  torn_ = false;
}

SceneDataCell& SceneDataCell::made_whole(const tarvensim_core::data::InstanceState& fresh) {
  if (!torn_) return *this;
  // The copies are built before anything is replaced, so a failed allocation leaves the cell torn
  // and still refusing guards.
  abandon_torn_worlds(std::vector<tarvensim_core::data::InstanceState>(worlds_.size(), fresh));
  step_pace_ = StepPace{};
  return *this;
}

CellReader::CellReader(SceneDataCell& cell, ReaderUse use)
    : cell_(cell), unlocked_(use != ReaderUse::Locked), generation_(binding_kit::fork_generation()) {
  cell_.refuse_if_torn();
  // The use goes in before the unlocked count, and both before the shared count, so a writer
  // refused by this reader finds a count to report and a use to name.
  if (unlocked_) {
    cell_.unlocked_use_.store(use);
    cell_.unlocked_readers_.fetch_add(1);
  }
  // acq_rel: a writer that meets this count also sees the unlocked count added above.
  const std::size_t count = cell_.borrow_count_.fetch_add(1, std::memory_order_acq_rel) + 1;
  if ((count & SceneDataCell::kWriter) == 0) return;
  // A handler run between two rounds of this thread's step reads resting worlds.
  if (cell_.stepped_by_this_thread(count)) return;
  // The added 1 stays: the writer's release stores 0 over it.
  if (unlocked_) cell_.unlocked_readers_.fetch_sub(1);
  cell_.refuse_if_unlocked_writer(count, nullptr);
  tarven_utils::fault("already mutably borrowed");
}

CellReader::~CellReader() {
  if (generation_ != binding_kit::fork_generation()) return;
  // Release pairs with the acquire of the next writer's swap, so this reader's reads finish before
  // that writer changes the worlds.
  cell_.borrow_count_.fetch_sub(1, std::memory_order_release);
  if (unlocked_) cell_.unlocked_readers_.fetch_sub(1);
}

CellWriter::CellWriter(SceneDataCell& cell, const tarvensim_core::data::InstanceState& fresh)
    : CellWriter(cell.made_whole(fresh)) {}

CellWriter::CellWriter(SceneDataCell& cell, WriterUse use, const DataIndices* selection)
    : cell_(cell), step_(use == WriterUse::Step), generation_(binding_kit::fork_generation()) {
  cell_.refuse_if_torn();
  std::size_t expected = 0;
  // A failed swap writes the value it found into expected, and the refusals below are chosen from
  // it: 2 means two readers, a set high bit a writer.
  if (!cell_.borrow_count_.compare_exchange_strong(expected, SceneDataCell::writer_bits(use),
                                                   std::memory_order_acquire)) {
    if ((expected & SceneDataCell::kWriter) == 0) {
      cell_.refuse_if_unlocked_readers();
      tarven_utils::fault("already immutably borrowed");
    }
    // Tested before the general refusal, which would blame another thread.
    if (cell_.stepped_by_this_thread(expected)) {
      throw CellInUse("scene data is being stepped by this thread (from a signal handler)");
    }
    cell_.refuse_if_unlocked_writer(expected, step_ ? selection : nullptr);
    tarven_utils::fault("already mutably borrowed");
  }
  if (step_) {
    cell_.step_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (selection != nullptr) cell_.step_selection_.store(selection_tag(*selection), std::memory_order_relaxed);
  }
}

CellWriter::~CellWriter() {
  if (generation_ != binding_kit::fork_generation()) return;
  // Cleared while the flag is still held; after the release it could wipe the id of a step that
  // had just taken the cell.
  if (step_) cell_.step_thread_.store(std::thread::id{}, std::memory_order_relaxed);
  // Storing 0 rather than subtracting also drops what refused readers added: kWriter + 2 becomes
  // 0, not 2.
  cell_.borrow_count_.store(0, std::memory_order_release);
}

}  // namespace tarvensim_python::internal
