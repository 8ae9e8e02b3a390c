/*
 * Holds equality constraints as plain records and gives the key table that binds attribute texts
 * to their fields. The constraint structs repeat the shared fields and do not inherit them, so
 * code taking an `Equality&` does not accept an `EqualityConnect`. A change to the shared
 * attributes therefore has to be made in four structs and four tables. `EqualitySet` then gathers
 * the constraints by kind, and repeated sections are merged by appending its lists.
 */
#pragma once

// `<equality>` and its constraints. Each constraint starts with the five
// attributes of `Equality`, which is also the `<default><equality>` template.

#include "mjcf_parser/de_wrap/declare.hpp"
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mjcf_parser::model {

/// The attributes shared by all equality constraints.
struct Equality {
  // An empty optional means that the attribute was not given, which is what lets a merge tell a
  // missing value from a written one such as `active="false"`.
  std::optional<std::string> name;
  // The trailing underscore avoids the C++ keyword `class`; the key in the table is still
  // `@class`.
  std::optional<std::string> class_;
  std::optional<bool> active;
  // A vector, so the type does not fix how many numbers there are; check the length before
  // indexing.
  std::optional<std::vector<float>> solref;
  std::optional<std::vector<float>> solimp;
  // Source tag used in diagnostics. It is a plain string, so without a tag it is empty and not
  // absent.
  std::string info;

  // Compares the source tag as well: two constraints with equal attributes but different `info`
  // are unequal.
  bool operator==(const Equality&) const = default;
};

/// `<connect>`: a ball joint between two bodies at an anchor, or between two sites.
struct EqualityConnect {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<bool> active;
  std::optional<std::vector<float>> solref;
  std::optional<std::vector<float>> solimp;
  // Bodies with an anchor and a pair of sites are two ways to place the constraint. The five
  // fields are independent optionals, so the type itself permits both, half a pair or neither.
  std::optional<std::string> body1;
  std::optional<std::string> body2;
  std::optional<std::array<float, 3>> anchor;
  std::optional<std::string> site1;
  std::optional<std::string> site2;
  std::string info;

  bool operator==(const EqualityConnect&) const = default;
};

/// `<weld>`: fixes the relative pose of two bodies or two sites.
struct EqualityWeld {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<bool> active;
  std::optional<std::vector<float>> solref;
  std::optional<std::vector<float>> solimp;
  std::optional<std::string> body1;
  std::optional<std::string> body2;
  std::optional<std::array<float, 3>> anchor;
  std::optional<std::string> site1;
  std::optional<std::string> site2;
  // Exactly seven numbers when present: in MJCF a position of three followed by a quaternion of
  // four.
  std::optional<std::array<float, 7>> relpose;
  std::optional<float> torquescale;
  std::string info;

  bool operator==(const EqualityWeld&) const = default;
};

/// `<joint>` of `<equality>`: couples two joints by a polynomial.
struct EqualityJoint {
  std::optional<std::string> name;
  std::optional<std::string> class_;
  std::optional<bool> active;
  std::optional<std::vector<float>> solref;
  std::optional<std::vector<float>> solimp;
  // Not optional, unlike `joint2`: the record has no state for a missing first joint, whereas the
  // second may be left out.
  std::string joint1;
  std::optional<std::string> joint2;
  // The number of coefficients is not fixed by the type, so readers must go by the vector's size.
  std::optional<std::vector<float>> polycoef;
  std::string info;

  bool operator==(const EqualityJoint&) const = default;
};

// One list per kind. The relative order of, say, a weld written between two connects is not kept,
// so code that needs document order cannot recover it from here.
struct EqualitySet {
  std::vector<EqualityConnect> connect;
  std::vector<EqualityJoint> joint;
  std::vector<EqualityWeld> weld;

  bool operator==(const EqualitySet&) const = default;
};

// The `@` prefix marks an attribute; keys without it, as in `EqualitySet`, name child elements.
inline auto mjcf_declaration(std::type_identity<Equality>) {
  return decl::element<Equality>(
      "Equality",
      decl::key("@name", &Equality::name),
      decl::key("@class", &Equality::class_),
      decl::key("@active", &Equality::active),
      decl::key("@solref", &Equality::solref),
      decl::key("@solimp", &Equality::solimp),
      decl::key("@__info", &Equality::info));
}

// The first five keys and the final `@__info` match the `Equality` table, with the constraint's
// own keys between them.
inline auto mjcf_declaration(std::type_identity<EqualityConnect>) {
  return decl::element<EqualityConnect>(
      "EqualityConnect",
      decl::key("@name", &EqualityConnect::name),
      decl::key("@class", &EqualityConnect::class_),
      decl::key("@active", &EqualityConnect::active),
      decl::key("@solref", &EqualityConnect::solref),
      decl::key("@solimp", &EqualityConnect::solimp),
      decl::key("@body1", &EqualityConnect::body1),
      decl::key("@body2", &EqualityConnect::body2),
      decl::key("@anchor", &EqualityConnect::anchor),
      decl::key("@site1", &EqualityConnect::site1),
      decl::key("@site2", &EqualityConnect::site2),
      decl::key("@__info", &EqualityConnect::info));
}

// Takes the keys of `EqualityConnect` and adds `@relpose` and `@torquescale` ahead of the source
// tag.
inline auto mjcf_declaration(std::type_identity<EqualityWeld>) {
  return decl::element<EqualityWeld>(
      "EqualityWeld",
      decl::key("@name", &EqualityWeld::name),
      decl::key("@class", &EqualityWeld::class_),
      decl::key("@active", &EqualityWeld::active),
      decl::key("@solref", &EqualityWeld::solref),
      decl::key("@solimp", &EqualityWeld::solimp),
      decl::key("@body1", &EqualityWeld::body1),
      decl::key("@body2", &EqualityWeld::body2),
      decl::key("@anchor", &EqualityWeld::anchor),
      decl::key("@site1", &EqualityWeld::site1),
      decl::key("@site2", &EqualityWeld::site2),
      decl::key("@relpose", &EqualityWeld::relpose),
      decl::key("@torquescale", &EqualityWeld::torquescale),
      decl::key("@__info", &EqualityWeld::info));
}

// Refers to joints by name under `@joint1` and `@joint2`; this is the coupling constraint, not the
// `Joint` element of a body.
inline auto mjcf_declaration(std::type_identity<EqualityJoint>) {
  return decl::element<EqualityJoint>(
      "EqualityJoint",
      decl::key("@name", &EqualityJoint::name),
      decl::key("@class", &EqualityJoint::class_),
      decl::key("@active", &EqualityJoint::active),
      decl::key("@solref", &EqualityJoint::solref),
      decl::key("@solimp", &EqualityJoint::solimp),
      decl::key("@joint1", &EqualityJoint::joint1),
      decl::key("@joint2", &EqualityJoint::joint2),
      decl::key("@polycoef", &EqualityJoint::polycoef),
      decl::key("@__info", &EqualityJoint::info));
}

// Binds child element names to vectors, so repeated `<connect>` elements collect in one list. The
// set has no attributes and no source tag of its own; the tags sit in the items.
inline auto mjcf_declaration(std::type_identity<EqualitySet>) {
  return decl::element<EqualitySet>(
      "EqualitySet",
      decl::key("connect", &EqualitySet::connect),
      decl::key("joint", &EqualitySet::joint),
      decl::key("weld", &EqualitySet::weld));
}


}  // namespace mjcf_parser::model
