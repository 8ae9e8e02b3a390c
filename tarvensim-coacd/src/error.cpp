/*
 * Gives each CoACDError alternative its text. The two range errors print the offending value,
 * while the other three put a prefix before a message made elsewhere, which tells bad input, bad
 * output and a caught exception apart.
 */
#include "tarvensim_coacd/error.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_coacd {
namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string CoACDError::message() const {
  return std::visit(
      Overloaded{
          [](const InvalidThreshold& e) {
            // The limits are repeated here as plain text; check_config does the testing, so both
            // must change together.
            return fmt::format("threshold must be finite and positive, and <= 1.0 unless real_metric is enabled, got {}",
                               tarven_utils::text::display(e.value));
          },
          [](const InvalidPrepResolution& e) {
            // Both ends are allowed: 5 and 1000 pass, 4 and 1001 do not.
            return fmt::format("prep_resolution must be in [5, 1000], got {}", e.value);
          },
          [](const InvalidInput& e) { return fmt::format("invalid input: {}", e.message); },
          [](const InvalidOutput& e) { return fmt::format("invalid output: {}", e.message); },
          [](const NativeException& e) { return fmt::format("C++ exception: {}", e.message); },
      },
      static_cast<const variant&>(*this));
}

}  // namespace tarvensim_coacd
