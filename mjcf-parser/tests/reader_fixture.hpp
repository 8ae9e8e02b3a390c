/*
 * Pairs each type with an mjcf_declaration overload that binds XML names to its enumerators or
 * members. The overloads take std::type_identity of their type, so an unqualified call finds them
 * through this namespace, and they must stay in it. Root leads to lists of Body, a Body holds Node
 * entries, and a Node is again a Body or an Item, which makes the tree recursive. In the keys, a
 * leading @ marks an attribute, $text the text content and $value the mixed children, while a
 * plain name is a child element.
 */
#pragma once

// Small records declared for the reader tests: one per shape of key the element
// records use (attributes of every value kind, a required child, a list of
// children, mixed children, text content, a record without a source tag).

#include "mjcf_parser/de_wrap/declare.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace reader_fixture {

namespace decl = mjcf_parser::decl;

enum class Shape { plane, sphere, box };
inline auto mjcf_declaration(std::type_identity<Shape>) {
  return decl::keywords<Shape>("Shape", decl::word("plane", Shape::plane), decl::word("sphere", Shape::sphere),
                               decl::word("box", Shape::box));
}

enum class Role { rgb, normal, unknown };
// Role::unknown is passed as the fallback and has no word of its own, unlike the strict sets
// declared with keywords.
inline auto mjcf_declaration(std::type_identity<Role>) {
  return decl::keywords_or<Role>("Role", Role::unknown, decl::word("rgb", Role::rgb),
                                 decl::word("normal", Role::normal));
}

enum class Switch { disable, enable };
inline auto mjcf_declaration(std::type_identity<Switch>) {
  return decl::keywords<Switch>("Switch", decl::word("disable", Switch::disable), decl::word("enable", Switch::enable));
}

// Together with Switch and Shape this gives strict sets of one, two and three words, sizes for
// which a list of expected words can read differently.
enum class Only { one };
inline auto mjcf_declaration(std::type_identity<Only>) {
  return decl::keywords<Only>("Only", decl::word("one", Only::one));
}

struct Item {
  std::optional<std::string> name;
  std::optional<Shape> type;
  std::optional<std::array<float, 3>> pos;
  std::optional<std::vector<float>> solref;
  // The initialiser is 0 but the declaration below gives 4 as the default for @group. The two
  // differ, so a value of 4 shows that the declared default was applied, and 0 that the member was
  // left alone.
  std::uint8_t group = 0;
  std::optional<bool> active;
  std::optional<Role> role;
  std::optional<Switch> mode;
  std::optional<Only> only;
  std::string info;
};
inline auto mjcf_declaration(std::type_identity<Item>) {
  return decl::element<Item>("Item", decl::key("@name", &Item::name), decl::key("@type", &Item::type),
                             decl::key("@pos", &Item::pos), decl::key("@solref", &Item::solref),
                             decl::key("@group", &Item::group, std::uint8_t{4}), decl::key("@active", &Item::active),
                             decl::key("@role", &Item::role), decl::key("@mode", &Item::mode),
                             decl::key("@only", &Item::only), decl::key("@__info", &Item::info));
}

// Neither pos nor mass is optional, and their keys declare no default. The initialisers only give
// a new record defined values.
struct Inertia {
  std::array<float, 3> pos{};
  float mass = 0;
  std::string info;
};
inline auto mjcf_declaration(std::type_identity<Inertia>) {
  return decl::element<Inertia>("Inertia", decl::key("@pos", &Inertia::pos), decl::key("@mass", &Inertia::mass),
                                decl::key("@__info", &Inertia::info));
}

struct Note {
  std::string text;
  std::string info;
};
inline auto mjcf_declaration(std::type_identity<Note>) {
  return decl::element<Note>("Note", decl::key("$text", &Note::text), decl::key("@__info", &Note::info));
}

// A record without a source tag.
struct Plain {
  std::optional<double> timestep;
  std::vector<std::uint32_t> user;
  std::optional<std::int32_t> level;
  std::optional<std::uint64_t> count;
  // Differs on purpose from the declared default {-1, 1}, as with Item::group.
  std::array<float, 2> range{1, 2};
};
inline auto mjcf_declaration(std::type_identity<Plain>) {
  // The default for @range is a callable that returns the array, where Item passes a plain value
  // for @group. This record has no @__info key.
  return decl::element<Plain>("Plain", decl::key("@timestep", &Plain::timestep), decl::key("@user", &Plain::user),
                              decl::key("@level", &Plain::level), decl::key("@count", &Plain::count),
                              decl::key("@range", &Plain::range, [] { return std::array<float, 2>{-1, 1}; }));
}

// Body needs Node for its list, and Node needs a complete Body for its variant. A std::vector may
// be declared with an incomplete element type, so Body comes first and Node must be completed
// before the list is used.
struct Node;
struct Body {
  std::optional<std::string> name;
  std::optional<Inertia> inertial;
  std::vector<Node> nodes;
  std::string info;
};
struct Node {
  std::variant<Body, Item> value;
  // The constructors are not explicit, so a Body or an Item can be put straight into a list of
  // nodes.
  Node(Body body) : value(std::move(body)) {}
  Node(Item item) : value(std::move(item)) {}
};
// The element name selects the alternative: <body> gives a Body and <item> an Item.
inline auto mjcf_declaration(std::type_identity<Node>) {
  return decl::tagged<Node>("Node", decl::tag<Body>("body"), decl::tag<Item>("item"));
}
// An <inertial> child has its own key and its own member. The children for nodes share the single
// $value list, so a body and an item that alternate keep their relative order.
inline auto mjcf_declaration(std::type_identity<Body>) {
  return decl::element<Body>("Body", decl::key("@name", &Body::name), decl::key("inertial", &Body::inertial),
                             decl::key("$value", &Body::nodes), decl::key("@__info", &Body::info));
}

struct Pack {
  std::vector<Item> items;
  std::string info;
};
// The list is declared with required_key, so a pack needs at least one <item>. Root::item uses the
// plain key and may stay empty.
inline auto mjcf_declaration(std::type_identity<Pack>) {
  return decl::element<Pack>("Pack", decl::required_key("item", &Pack::items), decl::key("@__info", &Pack::info));
}

// The root: no source tag, like the model's root record.
struct Root {
  std::optional<std::string> model;
  // The element is called worldbody but is read as a Body, so its children follow the rules of any
  // nested body. As a list it accepts repeated sections, whereas option, note and pack are single.
  std::vector<Body> worldbody;
  std::optional<Plain> option;
  std::vector<Item> item;
  std::optional<Note> note;
  std::optional<Pack> pack;
};
inline auto mjcf_declaration(std::type_identity<Root>) {
  return decl::element<Root>("Root", decl::key("@model", &Root::model), decl::key("worldbody", &Root::worldbody),
                             decl::key("option", &Root::option), decl::key("item", &Root::item),
                             decl::key("note", &Root::note), decl::key("pack", &Root::pack));
}

}  // namespace reader_fixture
