#pragma once

// The error of a detection that finds more contacts than the model allows one world.

#include <cstdint>
#include <stdexcept>

namespace tarvensim_collision::low::detect {

/// Thrown by the collision stage (a step, `forward_kinematic`) when one world's contacts
/// pass the contact cap `Options::max_contacts`; a RuntimeError in Python:
/// "contact cap reached: more than {cap} contacts in one world after {tested} of
/// {candidates} candidate pairs; raise model.options.max_contacts or let fewer geoms
/// overlap".
class ContactCapReached : public std::runtime_error {
public:
  ContactCapReached(std::uint64_t cap, std::uint64_t tested, std::uint64_t candidates);
};

}  // namespace tarvensim_collision::low::detect
