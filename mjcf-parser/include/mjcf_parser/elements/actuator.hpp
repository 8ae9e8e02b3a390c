/*
 * Holds the actuator part of the model as plain structs and ties each struct member to the XML key
 * it is read from. Attributes are optionals, so an absent one stays distinct from one written with
 * its default value; the class defaults and the completing functions below depend on that
 * difference. The `mjcf_declaration` overloads carry the key tables and are picked by a
 * `std::type_identity` argument, so no actuator object is needed to look one up. The kinds meet
 * again in one variant, and a single vector of that variant holds the whole section.
 */
#pragma once

// `<actuator>` and its five actuator kinds. Defaults of absent attributes are
// supplied by the compiler and by `gear` / `dynprm`, not while reading.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mjcf_parser::model {

// Every kind starts with the same ten attributes (name to tendon), then its own.

/// `<general>`: an actuator with explicit dynamics, gain and bias.
struct General {
  std::optional<std::string> name;
  // The trailing underscore is needed because `class` is a C++ keyword; the XML key is still
  // "@class". When unset, defaults come from the top class, since `childclass` is handed down to
  // body-tree elements only.
  std::optional<std::string> class_;
  // Eight bits unsigned, so the field can hold 0 to 255; `parse_u8` gives none for a number such
  // as 256.
  std::optional<std::uint8_t> group;
  // Separate from `ctrlrange`: nothing in this struct ties the two, so a range may be present
  // while this is unset.
  std::optional<LimitedType> ctrllimited;
  std::optional<LimitedType> forcelimited;
  std::optional<std::array<float, 2>> ctrlrange;
  std::optional<std::array<float, 2>> forcerange;
  // A vector rather than a fixed array, because fewer than six values may be given. Through
  // `gear()`, (2) becomes (2, 0, 0, 0, 0, 0), while eight values stay eight, so a caller must not
  // assume a length of exactly six.
  std::optional<std::vector<float>> gear;
  // The target is kept by name, as text. This and `tendon` are independent optionals, so code
  // using them must handle either, both or neither being set.
  std::optional<std::string> joint;
  std::optional<std::string> tendon;
  std::optional<DynType> dyntype;
  std::optional<GainType> gaintype;
  std::optional<BiasType> biastype;
  // Kept as given; `dynprm()` does the completing, so (0.5) becomes 0.5 followed by ten zeros.
  std::optional<std::vector<float>> dynprm;
  // Unlike `gear` and `dynprm`, this and `biasprm` have no completing function here, so users must
  // cope with an unset value and with short lists.
  std::optional<std::vector<float>> gainprm;
  std::optional<std::vector<float>> biasprm;
  // Three states: unset, false and true. Testing the optional itself only asks whether a value is
  // present, so one that holds false still tests as true.
  std::optional<bool> actearly;
  std::optional<LimitedType> actlimited;
  std::optional<std::array<float, 2>> actrange;
  // The source tag, declared under "@__info". It is not optional, and completion from a default
  // class leaves the element's own tag in place.
  std::string info;

  // Compares `info` too, so two elements with equal attributes but different source tags are
  // unequal. An unset attribute also differs from one set explicitly to its default.
  bool operator==(const General&) const = default;
};

/// `<motor>`: force proportional to the control.
struct Motor {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> ctrllimited;
  std::optional<LimitedType> forcelimited;
  std::optional<std::array<float, 2>> ctrlrange;
  std::optional<std::array<float, 2>> forcerange;
  // `gear()` accepts only a `General`, and `Motor` does not convert to one, so this list has to be
  // completed elsewhere.
  std::optional<std::vector<float>> gear;
  std::optional<std::string> joint;
  std::optional<std::string> tendon;
  std::string info;

  bool operator==(const Motor&) const = default;
};

/// `<position>`: a position servo.
struct Position {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> ctrllimited;
  std::optional<LimitedType> forcelimited;
  std::optional<std::array<float, 2>> ctrlrange;
  std::optional<std::array<float, 2>> forcerange;
  std::optional<std::vector<float>> gear;
  std::optional<std::string> joint;
  std::optional<std::string> tendon;
  // A gain written as 0 is a set value and survives default completion, which fills unset
  // attributes only.
  std::optional<float> kp;
  std::optional<float> kv;
  std::optional<float> dampratio;
  // The XML key has no underscore: "@inheritrange". The declaration's string decides what is read,
  // not the member name.
  std::optional<float> inherit_range;
  std::optional<float> timeconst;
  std::string info;

  bool operator==(const Position&) const = default;
};

/// `<velocity>`: a velocity servo.
struct Velocity {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> ctrllimited;
  std::optional<LimitedType> forcelimited;
  std::optional<std::array<float, 2>> ctrlrange;
  std::optional<std::array<float, 2>> forcerange;
  std::optional<std::vector<float>> gear;
  std::optional<std::string> joint;
  std::optional<std::string> tendon;
  // Same key text as in `Position`, but a separate member: each kind is completed from its own
  // kind's template in the default class.
  std::optional<float> kv;
  std::string info;

  bool operator==(const Velocity&) const = default;
};

/// `<adhesion>`: an adhesive force on a body.
struct Adhesion {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<std::uint8_t> group;
  std::optional<LimitedType> ctrllimited;
  std::optional<LimitedType> forcelimited;
  std::optional<std::array<float, 2>> ctrlrange;
  std::optional<std::array<float, 2>> forcerange;
  std::optional<std::vector<float>> gear;
  std::optional<std::string> joint;
  std::optional<std::string> tendon;
  // Held in addition to the shared `joint` and `tendon`, not in place of them.
  std::optional<std::string> body;
  std::optional<float> gain;
  std::string info;

  bool operator==(const Adhesion&) const = default;
};

/// One child of `<actuator>`, chosen by its tag.
struct ActuatorType : std::variant<General, Motor, Position, Velocity, Adhesion> {
  using variant::variant;
};

// One vector for all kinds keeps their relative order, which separate lists per kind would lose.
struct Actuator {
  std::vector<ActuatorType> actuators;

  // Order counts, and so does the kind: a motor and a general with the same shared attributes are
  // unequal, because variants compare the held alternative first. Each alternative therefore needs
  // its own `operator==`.
  bool operator==(const Actuator&) const = default;
};

/// Transmission gear: the given values completed from (1, 0, 0, 0, 0, 0); six or
/// more given values come back unchanged.
std::vector<float> gear(const General& general);

/// Activation dynamics parameters: the given values completed from 1 followed by
/// ten zeros; eleven or more given values come back unchanged.
std::vector<float> dynprm(const General& general);

// Each key is paired with a member pointer, so a new attribute needs both the field and a line
// here. The deduced return type means the body must be visible wherever the function is called,
// hence `inline` in the header.
inline auto mjcf_declaration(std::type_identity<General>) {
  return decl::element<General>(
      "General",
      decl::key("@name", &General::name),
      decl::key("@class", &General::class_),
      decl::key("@group", &General::group),
      decl::key("@ctrllimited", &General::ctrllimited),
      decl::key("@forcelimited", &General::forcelimited),
      decl::key("@ctrlrange", &General::ctrlrange),
      decl::key("@forcerange", &General::forcerange),
      decl::key("@gear", &General::gear),
      decl::key("@joint", &General::joint),
      decl::key("@tendon", &General::tendon),
      decl::key("@dyntype", &General::dyntype),
      decl::key("@gaintype", &General::gaintype),
      decl::key("@biastype", &General::biastype),
      decl::key("@dynprm", &General::dynprm),
      decl::key("@gainprm", &General::gainprm),
      decl::key("@biasprm", &General::biasprm),
      decl::key("@actearly", &General::actearly),
      decl::key("@actlimited", &General::actlimited),
      decl::key("@actrange", &General::actrange),
      decl::key("@__info", &General::info));
}

inline auto mjcf_declaration(std::type_identity<Motor>) {
  return decl::element<Motor>(
      "Motor",
      decl::key("@name", &Motor::name),
      decl::key("@class", &Motor::class_),
      decl::key("@group", &Motor::group),
      decl::key("@ctrllimited", &Motor::ctrllimited),
      decl::key("@forcelimited", &Motor::forcelimited),
      decl::key("@ctrlrange", &Motor::ctrlrange),
      decl::key("@forcerange", &Motor::forcerange),
      decl::key("@gear", &Motor::gear),
      decl::key("@joint", &Motor::joint),
      decl::key("@tendon", &Motor::tendon),
      decl::key("@__info", &Motor::info));
}

// The first ten keys repeat those of the other kinds, because the structs share no base class; a
// change to a shared attribute has to be made in all five tables.
inline auto mjcf_declaration(std::type_identity<Position>) {
  return decl::element<Position>(
      "Position",
      decl::key("@name", &Position::name),
      decl::key("@class", &Position::class_),
      decl::key("@group", &Position::group),
      decl::key("@ctrllimited", &Position::ctrllimited),
      decl::key("@forcelimited", &Position::forcelimited),
      decl::key("@ctrlrange", &Position::ctrlrange),
      decl::key("@forcerange", &Position::forcerange),
      decl::key("@gear", &Position::gear),
      decl::key("@joint", &Position::joint),
      decl::key("@tendon", &Position::tendon),
      decl::key("@kp", &Position::kp),
      decl::key("@kv", &Position::kv),
      decl::key("@dampratio", &Position::dampratio),
      decl::key("@inheritrange", &Position::inherit_range),
      decl::key("@timeconst", &Position::timeconst),
      decl::key("@__info", &Position::info));
}

inline auto mjcf_declaration(std::type_identity<Velocity>) {
  return decl::element<Velocity>(
      "Velocity",
      decl::key("@name", &Velocity::name),
      decl::key("@class", &Velocity::class_),
      decl::key("@group", &Velocity::group),
      decl::key("@ctrllimited", &Velocity::ctrllimited),
      decl::key("@forcelimited", &Velocity::forcelimited),
      decl::key("@ctrlrange", &Velocity::ctrlrange),
      decl::key("@forcerange", &Velocity::forcerange),
      decl::key("@gear", &Velocity::gear),
      decl::key("@joint", &Velocity::joint),
      decl::key("@tendon", &Velocity::tendon),
      decl::key("@kv", &Velocity::kv),
      decl::key("@__info", &Velocity::info));
}

inline auto mjcf_declaration(std::type_identity<Adhesion>) {
  return decl::element<Adhesion>(
      "Adhesion",
      decl::key("@name", &Adhesion::name),
      decl::key("@class", &Adhesion::class_),
      decl::key("@group", &Adhesion::group),
      decl::key("@ctrllimited", &Adhesion::ctrllimited),
      decl::key("@forcelimited", &Adhesion::forcelimited),
      decl::key("@ctrlrange", &Adhesion::ctrlrange),
      decl::key("@forcerange", &Adhesion::forcerange),
      decl::key("@gear", &Adhesion::gear),
      decl::key("@joint", &Adhesion::joint),
      decl::key("@tendon", &Adhesion::tendon),
      decl::key("@body", &Adhesion::body),
      decl::key("@gain", &Adhesion::gain),
      decl::key("@__info", &Adhesion::info));
}

// Maps tag text to variant alternative, so `<motor>` yields a `Motor`. A new kind needs an entry
// here, a place in the variant and a declaration of its own.
inline auto mjcf_declaration(std::type_identity<ActuatorType>) {
  return decl::tagged<ActuatorType>("ActuatorType", decl::tag<General>("general"), decl::tag<Motor>("motor"),
                                    decl::tag<Position>("position"), decl::tag<Velocity>("velocity"),
                                    decl::tag<Adhesion>("adhesion"));
}

// The key has no "@" because it stands for child elements, not an attribute; they all go into the
// one vector, whatever their tag.
inline auto mjcf_declaration(std::type_identity<Actuator>) {
  return decl::element<Actuator>(
      "Actuator",
      decl::key("$value", &Actuator::actuators));
}


}  // namespace mjcf_parser::model
