/*
 * Builds the error text for a world that went over its contact cap, giving the cap and how many of
 * its candidate pairs had been tested.
 */
#include "tarvensim_collision/low/detect/contact_cap_reached.hpp"

#include <fmt/core.h>

namespace tarvensim_collision::low::detect {

ContactCapReached::ContactCapReached(std::uint64_t cap, std::uint64_t tested, std::uint64_t candidates)
    : std::runtime_error(fmt::format(
          "contact cap reached: more than {} contacts in one world after {} of {} candidate pairs; raise "
          "model.options.max_contacts or let fewer geoms overlap",
          cap, tested, candidates)) {}

}  // namespace tarvensim_collision::low::detect
