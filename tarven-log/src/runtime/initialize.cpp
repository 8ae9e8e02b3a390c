/*
 * Sets up process logging once and gives later callers the stored result. The first initialize
 * runs initialize_once, which leaves a controller, an external owner or an error text in the
 * process cell. Each call then reads the cell and, if it holds a controller, applies its own base
 * level. controller() reads the same cell through the ready flag instead of the once-flag.
 */
#include "tarven_log/runtime/initialize.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "bridge.hpp"
#include "tarven_log/config/filter_config.hpp"
#include "tarven_log/filter/build_filter.hpp"
#include "tarven_log/filter/reloadable_filter.hpp"
#include "tarven_log/layered_subscriber.hpp"
#include "tarven_log/platform/native/with_output.hpp"
#include "tarven_log/sink/sink_router.hpp"
#include "tarven_log/subscriber.hpp"

namespace tarven_log::runtime {

namespace {

/// The process cell: filled once by the first `initialize`, then read only.
struct InitCell {
  std::once_flag once;
  std::optional<InitState> state;
  std::atomic<bool> ready{false};  ///< `state` is filled and may be read without the once-flag
};

// Needs no code at start-up, so static initialisers elsewhere may already use the cell.
constinit InitCell INIT_STATE;

}  // namespace

InitState initialize_once(Level base_level) {
  config::FilterConfig config = config::FilterConfig::from_environment();
  auto filter = filter::build_filter(config, base_level);
  if (!filter) return std::move(filter.error());
  auto slot = std::make_shared<filter::ReloadableFilter>(std::move(*filter));
  sink::SinkRouter router;

  // Innermost first: the filter decides for every layer above it; sinks are called
  // before the console writes the event.
  auto stack = std::make_shared<LayeredSubscriber>(platform::native::with_output(
      LayeredSubscriber().with(slot).with(std::make_shared<sink::SinkRouter>(router))));
  auto controller = std::make_unique<LogController>(std::move(config), slot, router, base_level);

  // The bridge stays installed when the next step fails, so bridged spdlog records then reach the
  // subscriber that was there first.
  if (!install_bridge()) return ExternalOwner::Logger;
  if (!set_global_default(std::move(stack))) return ExternalOwner::Subscriber;
  return controller;
}

std::expected<InitOutcome, InitError> initialize(Level base_level) {
  // If the setup throws, the once-flag stays open and the next call tries again.
  std::call_once(INIT_STATE.once, [&] {
    INIT_STATE.state.emplace(initialize_once(base_level));
    INIT_STATE.ready.store(true, std::memory_order_release);
  });
  const InitState& state = *INIT_STATE.state;
  if (const auto* owner = std::get_if<ExternalOwner>(&state)) return External{*owner};
  if (const auto* message = std::get_if<std::string>(&state)) return std::unexpected(InitError(*message));

  LogController& log_controller = *std::get<std::unique_ptr<LogController>>(state);
  // Repeats the level just built on the first call, but changes it on later ones: Info, then
  // Debug, leaves Debug.
  if (auto applied = log_controller.set_base_level(base_level); !applied) {
    return std::unexpected(InitError(applied.error().message()));
  }
  return Initialized{log_controller};
}

LogController* controller() {
  if (!INIT_STATE.ready.load(std::memory_order_acquire)) return nullptr;
  const auto* owned = std::get_if<std::unique_ptr<LogController>>(&*INIT_STATE.state);
  // Null too when the setup ended with an external owner or an error.
  return owned ? owned->get() : nullptr;
}

}  // namespace tarven_log::runtime
