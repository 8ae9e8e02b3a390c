#include "internal/scene_data_cell.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::internal {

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

void SceneDataCell::refuse_if_unlocked_writer(std::size_t count) {
  if ((count & kStep) != 0) throw CellInUse("scene data is in use by a step on another thread");
  if ((count & kForwardKinematic) != 0) throw CellInUse("scene data is in use by forward_kinematic on another thread");
}

void SceneDataCell::refuse_if_unlocked_readers() const {
  if (unlocked_readers_.load() == 0) return;
  switch (unlocked_use_.load()) {
    case ReaderUse::IkSolve:
      throw CellInUse("scene data is in use by an inverse-kinematics solve on another thread");
    case ReaderUse::Plan:
      throw CellInUse("scene data is in use by a plan on another thread");
    case ReaderUse::Locked:
      break;
  }
  tarven_utils::fault("an unlocked reader without its use");
}

CellReader::CellReader(SceneDataCell& cell, ReaderUse use) : cell_(cell), unlocked_(use != ReaderUse::Locked) {
  if (unlocked_) {
    cell_.unlocked_use_.store(use);
    cell_.unlocked_readers_.fetch_add(1);
  }
  // acq_rel: a writer that meets this count also sees the unlocked count added above.
  const std::size_t count = cell_.borrow_count_.fetch_add(1, std::memory_order_acq_rel) + 1;
  // The added 1 stays: the writer's release stores 0 over it.
  if ((count & SceneDataCell::kWriter) != 0) {
    if (unlocked_) cell_.unlocked_readers_.fetch_sub(1);
    SceneDataCell::refuse_if_unlocked_writer(count);
    tarven_utils::fault("already mutably borrowed");
  }
}

CellReader::~CellReader() {
  cell_.borrow_count_.fetch_sub(1, std::memory_order_release);
  if (unlocked_) cell_.unlocked_readers_.fetch_sub(1);
}

CellWriter::CellWriter(SceneDataCell& cell, WriterUse use) : cell_(cell) {
  std::size_t expected = 0;
  if (!cell_.borrow_count_.compare_exchange_strong(expected, SceneDataCell::writer_bits(use),
                                                   std::memory_order_acquire)) {
    if ((expected & SceneDataCell::kWriter) == 0) {
      cell_.refuse_if_unlocked_readers();
      tarven_utils::fault("already immutably borrowed");
    }
    SceneDataCell::refuse_if_unlocked_writer(expected);
    tarven_utils::fault("already mutably borrowed");
  }
}

CellWriter::~CellWriter() { cell_.borrow_count_.store(0, std::memory_order_release); }

}  // namespace tarvensim_python::internal
