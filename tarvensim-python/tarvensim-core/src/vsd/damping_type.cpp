#include "vsd/damping_type.hpp"

#include <array>
#include <cstdint>

#include "binding_kit/enum_class.hpp"

namespace tarvensim_python::vsd {

namespace {

struct DampingTypeTag {};
using DampingTypeValue = binding_kit::EnumValue<DampingTypeTag>;

// In the order of the descriptor's enumeration, so a member's value is its code.
constexpr std::array<binding_kit::EnumMember, 2> kDampingTypes{{
    {"Kv", "kv"},
    {"Dampratio", "dampratio"},
}};

}  // namespace

void add_damping_type(pybind11::module_& vsd) {
  binding_kit::add_enum_class<DampingTypeTag>(vsd, "DampingType", nullptr, kDampingTypes, false);
}

pybind11::object damping_type_object(velkora_scene_descriptor::actuator::DampingType value) {
  return pybind11::cast(DampingTypeValue{static_cast<std::uint8_t>(value)});
}

}  // namespace tarvensim_python::vsd
