#pragma once

// `<option>` with its `<flag>` child: simulation options.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

/// `<flag>`: switches that enable or disable parts of the simulation.
struct Flag {
  std::optional<FlagStat> constraint;
  std::optional<FlagStat> equality;
  std::optional<FlagStat> frictionloss;
  std::optional<FlagStat> limit;
  std::optional<FlagStat> contact;
  std::optional<FlagStat> gravity;
  std::optional<FlagStat> actuation;
  std::optional<FlagStat> refsafe;
  std::optional<FlagStat> override_;
  std::string info;

  bool operator==(const Flag&) const = default;
};

struct MjcfOption {
  std::optional<double> timestep;
  std::optional<std::array<float, 3>> gravity;
  std::optional<std::uint64_t> iterations;
  std::optional<double> tolerance;
  std::optional<Flag> flag;
  std::optional<std::vector<float>> o_solref;
  std::optional<std::vector<float>> o_solimp;
  std::optional<std::vector<float>> o_friction;
  std::optional<float> o_margin;
  std::string info;
  std::optional<std::uint64_t> sdf_iterations;
  std::optional<std::uint64_t> sdf_initpoints;

  bool operator==(const MjcfOption&) const = default;
};

// Solver vectors of an `<option>`: absent when the list is absent, otherwise the
// default vector with its leading entries replaced by the given values (values
// past the vector's length are ignored).

/// Contact friction over (1, 0.005, 0.0001).
std::optional<std::array<float, 3>> o_friction(const MjcfOption& option);
/// Solver impedance over (0.9, 0.95, 0.001, 0.5, 2).
std::optional<std::array<float, 5>> o_solimp(const MjcfOption& option);
/// Solver reference over (0.02, 1).
std::optional<std::array<float, 2>> o_solref(const MjcfOption& option);

inline auto mjcf_declaration(std::type_identity<Flag>) {
  return decl::element<Flag>(
      "Flag",
      decl::key("@constraint", &Flag::constraint),
      decl::key("@equality", &Flag::equality),
      decl::key("@frictionloss", &Flag::frictionloss),
      decl::key("@limit", &Flag::limit),
      decl::key("@contact", &Flag::contact),
      decl::key("@gravity", &Flag::gravity),
      decl::key("@actuation", &Flag::actuation),
      decl::key("@refsafe", &Flag::refsafe),
      decl::key("@override", &Flag::override_),
      decl::key("@__info", &Flag::info));
}

inline auto mjcf_declaration(std::type_identity<MjcfOption>) {
  return decl::element<MjcfOption>(
      "MjcfOption",
      decl::key("@timestep", &MjcfOption::timestep),
      decl::key("@gravity", &MjcfOption::gravity),
      decl::key("@iterations", &MjcfOption::iterations),
      decl::key("@tolerance", &MjcfOption::tolerance),
      decl::key("flag", &MjcfOption::flag),
      decl::key("@o_solref", &MjcfOption::o_solref),
      decl::key("@o_solimp", &MjcfOption::o_solimp),
      decl::key("@o_friction", &MjcfOption::o_friction),
      decl::key("@o_margin", &MjcfOption::o_margin),
      decl::key("@__info", &MjcfOption::info),
      decl::key("@sdf_iterations", &MjcfOption::sdf_iterations),
      decl::key("@sdf_initpoints", &MjcfOption::sdf_initpoints));
}


}  // namespace mjcf_parser::model
