/*
 * Pairs plain structs and enums with descriptions of their JSON form. Each description is a
 * constexpr serde_declaration overload that takes a std::type_identity tag, so it is picked by
 * type without building a value, and argument-dependent lookup can find it in this namespace. The
 * declarations nest: a Node holds Color, ShapeFit, SolverType, Model and further Nodes, and two
 * Model variants carry a StiffnessDamping. Member initialisers give the in-memory defaults, which
 * can differ from the defaults stated in a declaration.
 */
#pragma once

// Small records of every declarable shape, used by the reader tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace sample {

namespace serde = velkora_scene_descriptor::serde;

/// Two required numbers.
struct Range {
  float lower = 0;
  float upper = 0;
  bool operator==(const Range&) const = default;
};
constexpr auto serde_declaration(std::type_identity<Range>) {
  return serde::record<Range>("Range", serde::field("lower", &Range::lower), serde::field("upper", &Range::upper));
}

/// Optional fields without a default, then defaulted lists.
struct Keyframe {
  // An unset name differs from an empty one, and an unset time from 0; the lists below have no
  // such distinction.
  std::optional<std::string> name;
  std::optional<float> time;
  std::vector<float> dof_pos;
  std::vector<float> dof_vel;
  std::vector<float> ctrl;
  bool operator==(const Keyframe&) const = default;
};
constexpr auto serde_declaration(std::type_identity<Keyframe>) {
  using namespace serde;
  // No fallback value is named for the lists, unlike in Options, where a third argument states
  // one.
  return record<Keyframe>("Keyframe", field("name", &Keyframe::name), field("time", &Keyframe::time),
                          defaulted("dof_pos", &Keyframe::dof_pos), defaulted("dof_vel", &Keyframe::dof_vel),
                          defaulted("ctrl", &Keyframe::ctrl));
}

/// Required fields first, then fields with stated defaults (may be left off the array form).
struct Options {
  double timestep = 0.01;
  std::size_t iterations = 100;
  std::optional<std::array<float, 3>> gravity;
  // The initialisers from here on differ on purpose of contrast from the declared defaults: 0
  // against 10, an empty label against auto, and a range of 0 to 0 against -1 to 1. A test can
  // thus tell which of the two defaults a read used.
  std::size_t sdf_iterations = 0;
  std::string label;
  Range range;
  bool operator==(const Options&) const = default;
};
constexpr auto serde_declaration(std::type_identity<Options>) {
  using namespace serde;
  // A plain number is passed as a value, while the string and the range come from captureless
  // lambdas. The constexpr declaration then holds only the lambda, and the string is built when it
  // is called.
  return record<Options>("Options", field("timestep", &Options::timestep),
                         field("iterations", &Options::iterations), field("gravity", &Options::gravity),
                         defaulted("sdf_iterations", &Options::sdf_iterations, 10),
                         defaulted("label", &Options::label, [] { return std::string("auto"); }),
                         defaulted("range", &Options::range, [] { return Range{-1, 1}; }));
}

/// One required key.
struct Single {
  std::uint32_t count = 0;
  bool operator==(const Single&) const = default;
};
constexpr auto serde_declaration(std::type_identity<Single>) {
  return serde::record<Single>("Single", serde::field("count", &Single::count));
}

enum class ShapeFit : std::uint8_t { Aabb = 0, InertiaBox = 1 };
// Only names are passed, without enumerators, so position is the link: the first name belongs to
// value 0, the second to 1. Keep the names in the order of the values, with no gaps.
constexpr auto serde_declaration(std::type_identity<ShapeFit>) {
  return serde::unit_enum<ShapeFit>("ShapeFit", "Aabb", "InertiaBox");
}

enum class SolverType : std::uint8_t { PGS = 0, PGSIMPR = 1, Newton = 2 };
constexpr auto serde_declaration(std::type_identity<SolverType>) {
  return serde::unit_enum<SolverType>("SolverType", "PGS", "PGSIMPR", "Newton");
}

// Unknown variant messages word their list by its length: two names are joined with "or", three or
// more follow "one of". ShapeFit, SolverType and this enum supply lists of two, three and one.
enum class Lonely : std::uint8_t { Only = 0 };
constexpr auto serde_declaration(std::type_identity<Lonely>) { return serde::unit_enum<Lonely>("Lonely", "Only"); }

/// A record wrapping one value, written as that value alone.
struct Color {
  std::array<float, 4> rgba{};
  bool operator==(const Color&) const = default;
};
// Only a member pointer is given and no key, since rgba never appears in the text: a color is just
// [1, 0, 0, 1].
constexpr auto serde_declaration(std::type_identity<Color>) { return serde::newtype_record<Color>("Color", &Color::rgba); }

struct StiffnessDamping {
  float k = 0;
  float d = 0;
  bool operator==(const StiffnessDamping&) const = default;
};
constexpr auto serde_declaration(std::type_identity<StiffnessDamping>) {
  return serde::record<StiffnessDamping>("StiffnessDamping", serde::field("k", &StiffnessDamping::k),
                                         serde::field("d", &StiffnessDamping::d));
}

/// Every variant kind: struct, newtype (twice with one payload type), unit, tuple.
struct Hard {
  float bounciness = 0;
  std::optional<float> erp;
  bool operator==(const Hard&) const = default;
};
// ForceSpring and AccelerationSpring wrap the same payload in distinct types, so std::get by type
// stays unambiguous in Model.
struct ForceSpring {
  StiffnessDamping value;
  bool operator==(const ForceSpring&) const = default;
};
struct AccelerationSpring {
  StiffnessDamping value;
  bool operator==(const AccelerationSpring&) const = default;
};
struct Rigid {
  bool operator==(const Rigid&) const = default;
};
struct Pair {
  std::string first;
  std::string second;
  bool operator==(const Pair&) const = default;
};
// Deriving from std::variant gives the model a type of its own in this namespace to declare. The
// inherited constructors let any alternative convert to it; a default Model holds Hard, the first
// one.
struct Model : std::variant<Hard, ForceSpring, AccelerationSpring, Rigid, Pair> {
  using variant::variant;
};
constexpr auto serde_declaration(std::type_identity<Model>) {
  using namespace serde;
  // The variants are listed in the order of the std::variant alternatives. Rigid has to be named
  // explicitly because it has no member pointer to deduce the type from.
  return variant_enum<Model>("Model",
                             struct_variant<Hard>("Hard", field("bounciness", &Hard::bounciness), field("erp", &Hard::erp)),
                             newtype_variant("ForceSpring", &ForceSpring::value),
                             newtype_variant("AccelerationSpring", &AccelerationSpring::value),
                             unit_variant<Rigid>("Rigid"), tuple_variant("Pair", &Pair::first, &Pair::second));
}

/// Read with its default; holds every value kind.
struct Node {
  std::string name;
  std::optional<std::string> tag;
  // Eigen's default constructors leave the coefficients uninitialised, so a Node without these
  // initialisers would hold indeterminate values.
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
  std::uint8_t group = 0;
  std::int32_t offset = 0;
  float scale = 1;
  bool hidden = false;
  std::filesystem::path file;
  // A vector of the still incomplete Node is allowed since C++17. Reading and destroying children
  // recurses once per level.
  std::vector<Node> children;
  std::map<std::string, std::string> config;
  std::set<std::string> using_meshes;
  std::optional<Color> color;
  ShapeFit fit = ShapeFit::InertiaBox;
  std::optional<SolverType> solver;
  std::vector<Model> models;
  // The text is one that no default path would hold, so a test can see whether a read left this
  // unkeyed member alone.
  std::filesystem::path source_path = "unread";
};
constexpr auto serde_declaration(std::type_identity<Node>) {
  using namespace serde;
  return record_with_default<Node>(
      "Node", field("name", &Node::name), field("tag", &Node::tag), field("rotation", &Node::rotation),
      field("translation", &Node::translation), field("group", &Node::group), field("offset", &Node::offset),
      field("scale", &Node::scale), field("hidden", &Node::hidden), field("file", &Node::file),
      field("children", &Node::children), field("config", &Node::config), field("using_meshes", &Node::using_meshes),
      field("color", &Node::color), field("fit", &Node::fit), field("solver", &Node::solver),
      field("models", &Node::models), unkeyed("source_path", &Node::source_path));
}

}  // namespace sample
