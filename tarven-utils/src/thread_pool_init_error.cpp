/*
 * Renders a pool start error as text in two forms: a sentence for users and a compact form that
 * names the error's kind. Each form visits the variant with one lambda per alternative, so a new
 * alternative does not compile until both handle it.
 */
#include "tarven_utils/thread_pool_init_error.hpp"

#include "tarven_utils/overloaded.hpp"
#include "tarven_utils/text.hpp"

#include <fmt/format.h>

namespace tarven_utils::thread_pool {

namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string ThreadPoolInitError::message() const {
  // `std::visit` needs one return type from all the lambdas, so those that return a literal spell
  // out `std::string`.
  return std::visit(
      Overloaded{
          [](const UnsupportedPlatform&) -> std::string { return "CPU affinity is not supported on this target"; },
          [](const EmptyCoreIds&) -> std::string { return "CPU affinity core list is empty"; },
          [](const NoAvailableCoreIds&) -> std::string {
            return "no CPU cores are available for affinity binding";
          },
          [](const UnknownCoreId& e) { return fmt::format("CPU core id {} is not available", e.core_id); },
          [](const AlreadyInitialized&) -> std::string {
            return "shared worker thread pool is already initialized";
          },
          [](const BuildPool& e) { return fmt::format("failed to initialize shared worker thread pool: {}", e.error); },
      },
      variant_);
}

// The nested error text is quoted and escaped, so its end stays clear: an error `no "x"` gives
// `BuildPool("no \"x\"")`, and core 7 gives `UnknownCoreId(7)`.
std::string ThreadPoolInitError::debug() const {
  return std::visit(
      Overloaded{
          [](const UnsupportedPlatform&) -> std::string { return "UnsupportedPlatform"; },
          [](const EmptyCoreIds&) -> std::string { return "EmptyCoreIds"; },
          [](const NoAvailableCoreIds&) -> std::string { return "NoAvailableCoreIds"; },
          [](const UnknownCoreId& e) { return fmt::format("UnknownCoreId({})", e.core_id); },
          [](const AlreadyInitialized&) -> std::string { return "AlreadyInitialized"; },
          [](const BuildPool& e) { return fmt::format("BuildPool({})", text::debug(e.error)); },
      },
      variant_);
}

}  // namespace tarven_utils::thread_pool
