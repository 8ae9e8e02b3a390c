#include "velkora_parallel/homed_rounds.hpp"

#include "tarven_utils/fault.hpp"

namespace velkora_parallel {

namespace {

constexpr std::uint64_t kLow = 0xffff'ffffu;

/// A home's next task: `place` among its items in round `round`.
std::uint64_t packed(std::uint64_t round, std::uint64_t place) { return (round << 32) | place; }

}  // namespace

HomedRounds::HomedRounds(std::size_t items, std::uint32_t rounds, std::size_t homes)
    : rounds_(rounds), num_homes_(homes), progress_(std::make_unique<std::atomic<std::uint64_t>[]>(items)) {
  tarven_utils::check(items > 0 && items <= kMaxItems, "items > 0 && items <= kMaxItems");
  tarven_utils::check(homes > 0 && homes <= items, "homes > 0 && homes <= items");
  homes_ = std::make_unique<Home[]>(homes);
  for (std::size_t h = 0; h < homes; ++h) {
    homes_[h].first = h * items / homes;
    homes_[h].size = (h + 1) * items / homes - homes_[h].first;
  }
}

std::optional<HomedRounds::Task> HomedRounds::next(std::optional<std::size_t> home) {
  for (;;) {
    std::optional<Pick> pick_now = pick(home);
    if (!pick_now) return std::nullopt;
    auto [chosen, next] = *pick_now;
    const auto round = static_cast<std::uint32_t>(next >> 32);
    const std::uint64_t place = next & kLow;
    // Stopped meanwhile, before this round began anywhere: look again.
    if (place == 0 && !begin(round)) continue;
    const std::uint64_t after = place + 1 == chosen->size ? packed(round + 1u, 0) : next + 1;
    if (!chosen->next.compare_exchange_strong(next, after, std::memory_order_relaxed)) continue;
    const std::size_t item = chosen->first + static_cast<std::size_t>(place);
    if (const std::optional<std::uint32_t> from = hand_out(item, round)) return Task{*from, item};
  }
}

std::optional<std::uint32_t> HomedRounds::hand_out(std::size_t item, std::uint32_t round) {
  std::uint64_t before = progress_[item].load(std::memory_order_relaxed);
  for (;;) {
    const std::uint64_t handed = before >> 32;
    // The taker of a later round took this one over.
    if (handed > round) return std::nullopt;
    const std::uint64_t after = ((std::uint64_t{round} + 1u) << 32) | (before & kLow);
    if (progress_[item].compare_exchange_weak(before, after, std::memory_order_acq_rel, std::memory_order_relaxed)) {
      // Every round counted before finished (nobody holds the item): this worker takes
      // it, from the first of them not run; otherwise the holder runs this one next.
      if (handed == (before & kLow)) return static_cast<std::uint32_t>(handed);
      return std::nullopt;
    }
  }
}

std::optional<HomedRounds::Pick> HomedRounds::pick(std::optional<std::size_t> home) const {
  const std::uint64_t begun = begun_.load(std::memory_order_relaxed);
  if (home) {
    Home& own = homes_[*home % num_homes_];
    const std::uint64_t next = own.next.load(std::memory_order_relaxed);
    const bool in_a_round = (next & kLow) != 0;
    if (has_task(next, begun) &&
        (in_a_round || all_handed_out_round_before(static_cast<std::uint32_t>(next >> 32)))) {
      return Pick{&own, next};
    }
  }
  // The home furthest behind always may go on: every other has handed out the round
  // before its own.
  std::optional<Pick> behind;
  for (std::size_t h = 0; h < num_homes_; ++h) {
    const std::uint64_t next = homes_[h].next.load(std::memory_order_relaxed);
    if (has_task(next, begun) && (!behind || next < behind->next)) behind = Pick{&homes_[h], next};
  }
  return behind;
}

bool HomedRounds::has_task(std::uint64_t next, std::uint64_t begun) const {
  const std::uint64_t round = next >> 32;
  if (round >= rounds_) return false;
  const bool stopped = (begun & kStopped) != 0;
  return (next & kLow) != 0 || !stopped || round < (begun & kLow);
}

bool HomedRounds::all_handed_out_round_before(std::uint32_t round) const {
  for (std::size_t h = 0; h < num_homes_; ++h) {
    if (homes_[h].next.load(std::memory_order_relaxed) < packed(round, 0)) return false;
  }
  return true;
}

bool HomedRounds::begin(std::uint32_t round) {
  std::uint64_t begun = begun_.load(std::memory_order_relaxed);
  for (;;) {
    if (round < (begun & kLow)) return true;
    if ((begun & kStopped) != 0) return false;
    if (begun_.compare_exchange_weak(begun, std::uint64_t{round} + 1u, std::memory_order_relaxed)) return true;
  }
}

bool HomedRounds::finish(Task& task) {
  const std::uint64_t before = progress_[task.item].fetch_add(1, std::memory_order_acq_rel);
  // The item's rounds handed out beyond the one just finished.
  if ((before >> 32) == (before & kLow) + 1u) return false;
  ++task.round;
  return true;
}

void HomedRounds::stop() { begun_.fetch_or(kStopped, std::memory_order_relaxed); }

// Every worker has returned: every home took the rounds begun.
std::uint32_t HomedRounds::rounds_done() const {
  return static_cast<std::uint32_t>(begun_.load(std::memory_order_relaxed) & kLow);
}

}  // namespace velkora_parallel
