/*
 * Holds fixed tendons and the tendon settings of default classes in two parallel records, `Fixed`
 * and `TendonAttrs`. They share sixteen fields, repeated rather than inherited, and `Fixed` adds
 * its name, its class and its joints. A new common attribute therefore has to go into both structs
 * and both declarations, or a default class and a tendon would no longer accept the same settings.
 * Absent optionals stay visible after reading, which is what lets a class value fill a gap without
 * replacing a written one.
 */
#pragma once

// `<tendon>` with its fixed tendons, and the tendon attributes of a default class.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

/// The attributes of a tendon, as `<default><tendon>` holds them. `material` is
/// read as an attribute, as model files write it.
struct TendonAttrs {
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> limited;
  std::optional<std::array<float, 2>> range;
  // Optional around a vector gives three cases: not written, written but empty, and given values.
  // A class default can tell the first from the others.
  std::optional<std::vector<float>> solreflimit;
  std::optional<std::vector<float>> solimplimit;
  std::optional<float> frictionloss;
  std::optional<std::vector<float>> solreffriction;
  std::optional<std::vector<float>> solimpfriction;
  std::optional<float> margin;
  std::optional<float> width;
  std::optional<std::string> material;
  std::optional<std::array<float, 4>> rgba;
  // Without an optional, unlike the solver lists, so an empty vector is the only sign that no
  // spring length was given.
  std::vector<float> springlength;
  std::optional<float> stiffness;
  std::optional<float> damping;
  std::string info;

  bool operator==(const TendonAttrs&) const = default;
};

namespace tendon {

/// `<joint>` of `<fixed>`: one joint of the tendon with its coefficient.
struct Joint {
  // The nested namespace keeps this type apart from any `Joint` in the enclosing one. `joint` is a
  // name to be looked up later, not a link to a joint record.
  std::string joint;
  // Weight of this joint in the sum. With coefficients 1 and -2 and joint positions 0.5 and 0.1,
  // the tendon length is 0.5 - 0.2 = 0.3. The initial 0 is for records built in code; the key
  // passes no default.
  float coef = 0;
  std::string info;  // where the reference is, for the message of a missing joint

  bool operator==(const Joint&) const = default;
};

}  // namespace tendon

/// `<fixed>`: a tendon whose length is a linear combination of joint positions.
struct Fixed {
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> limited;
  std::optional<std::array<float, 2>> range;
  // `solreflimit(fixed)` completes this list to two values: {0.01} gives (0.01, 1), an absent list
  // gives (0.02, 1), and a third value is ignored.
  std::optional<std::vector<float>> solreflimit;
  std::optional<std::vector<float>> solimplimit;
  std::optional<float> frictionloss;
  std::optional<std::vector<float>> solreffriction;
  std::optional<std::vector<float>> solimpfriction;
  std::optional<float> margin;
  std::optional<float> width;
  std::optional<std::string> material;
  std::optional<std::array<float, 4>> rgba;
  std::vector<float> springlength;
  std::optional<float> stiffness;
  std::optional<float> damping;
  std::string info;
  std::optional<std::string> name;
  std::optional<std::string> class_;
  // One entry per `<joint>` child, in document order. A joint listed twice stays as two entries.
  std::vector<tendon::Joint> joint;

  bool operator==(const Fixed&) const = default;
};

/// Limit solver reference of a fixed tendon: the first (at most two) given
/// values over (0.02, 1).
std::array<float, 2> solreflimit(const Fixed& fixed);

struct Tendon {
  std::vector<Fixed> fixed;

  bool operator==(const Tendon&) const = default;
};

inline auto mjcf_declaration(std::type_identity<TendonAttrs>) {
  return decl::element<TendonAttrs>(
      "TendonAttrs",
      decl::key("@group", &TendonAttrs::group),
      decl::key("@limited", &TendonAttrs::limited),
      decl::key("@range", &TendonAttrs::range),
      decl::key("@solreflimit", &TendonAttrs::solreflimit),
      decl::key("@solimplimit", &TendonAttrs::solimplimit),
      decl::key("@frictionloss", &TendonAttrs::frictionloss),
      decl::key("@solreffriction", &TendonAttrs::solreffriction),
      decl::key("@solimpfriction", &TendonAttrs::solimpfriction),
      decl::key("@margin", &TendonAttrs::margin),
      decl::key("@width", &TendonAttrs::width),
      decl::key("@material", &TendonAttrs::material),
      decl::key("@rgba", &TendonAttrs::rgba),
      decl::key("@springlength", &TendonAttrs::springlength),
      decl::key("@stiffness", &TendonAttrs::stiffness),
      decl::key("@damping", &TendonAttrs::damping),
      decl::key("@__info", &TendonAttrs::info));
}

namespace tendon {

// Has to stay in namespace `tendon`: the lookup goes by the namespace of the type inside the tag,
// and `Joint` lives here.
inline auto mjcf_declaration(std::type_identity<Joint>) {
  return decl::element<Joint>("Joint", decl::key("@joint", &Joint::joint), decl::key("@coef", &Joint::coef),
                              decl::key("@__info", &Joint::info));
}

}  // namespace tendon

inline auto mjcf_declaration(std::type_identity<Fixed>) {
  return decl::element<Fixed>(
      "Fixed",
      decl::key("@group", &Fixed::group),
      decl::key("@limited", &Fixed::limited),
      decl::key("@range", &Fixed::range),
      decl::key("@solreflimit", &Fixed::solreflimit),
      decl::key("@solimplimit", &Fixed::solimplimit),
      decl::key("@frictionloss", &Fixed::frictionloss),
      decl::key("@solreffriction", &Fixed::solreffriction),
      decl::key("@solimpfriction", &Fixed::solimpfriction),
      decl::key("@margin", &Fixed::margin),
      decl::key("@width", &Fixed::width),
      decl::key("@material", &Fixed::material),
      decl::key("@rgba", &Fixed::rgba),
      decl::key("@springlength", &Fixed::springlength),
      decl::key("@stiffness", &Fixed::stiffness),
      decl::key("@damping", &Fixed::damping),
      decl::key("@__info", &Fixed::info),
      decl::key("@name", &Fixed::name),
      decl::key("@class", &Fixed::class_),
      decl::key("joint", &Fixed::joint));
}

// Only `<fixed>` has a key, so tendons of another kind have no place in this record.
inline auto mjcf_declaration(std::type_identity<Tendon>) {
  return decl::element<Tendon>(
      "Tendon",
      decl::key("fixed", &Tendon::fixed));
}


}  // namespace mjcf_parser::model
