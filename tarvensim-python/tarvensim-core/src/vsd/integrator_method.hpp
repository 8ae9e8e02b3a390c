#pragma once

// `IntegratorMethod`, a plain enumeration offered to Python only: no record holds it
// and scene files do not carry it.

#include <cstdint>
#include <type_traits>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace tarvensim_python::vsd {

enum class IntegratorMethod : std::uint8_t { Explicit = 0, ImplicitVelocity = 1, Implicit = 2 };

constexpr auto serde_declaration(std::type_identity<IntegratorMethod>) {
  return velkora_scene_descriptor::serde::unit_enum<IntegratorMethod>("IntegratorMethod", "Explicit",
                                                                       "ImplicitVelocity", "Implicit");
}

}  // namespace tarvensim_python::vsd
