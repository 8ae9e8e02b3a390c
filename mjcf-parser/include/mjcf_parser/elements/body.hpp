#pragma once

// The kinematic tree: `<worldbody>`, `<body>`, `<frame>`, `<replicate>` and the
// objects attached to bodies. A body's children other than its joints, free joint
// and inertial are kept in document order as `TreeNode`s.
//
// The records that hold tree nodes (world body, body, frame, replicate) copy, compare
// and destroy the tree below them with explicit stacks, however deep it is.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/camera.hpp"
#include "mjcf_parser/elements/geom.hpp"
#include "mjcf_parser/elements/joint.hpp"
#include "mjcf_parser/elements/light.hpp"
#include "mjcf_parser/elements/site.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mjcf_parser::model {

struct TreeNode;

/// `<inertial>`: mass properties of a body.
struct Inertia {
  std::array<float, 3> pos{};
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  float mass = 0;
  std::optional<std::array<float, 3>> diag_inertia;
  std::optional<std::array<float, 6>> full_inertia;
  std::string info;

  bool operator==(const Inertia&) const = default;
};

/// `<freejoint>`: six degrees of freedom between the body and its parent.
struct FreeJoint {
  std::optional<std::string> name;
  std::optional<std::uint8_t> group;
  std::string info;

  bool operator==(const FreeJoint&) const = default;
};

struct Body {
  std::optional<std::string> name;
  std::optional<std::string> child_class;
  std::vector<TreeNode> child_nodes;
  std::optional<std::array<float, 3>> pos;
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  bool mocap = false;
  std::optional<Inertia> inertial;
  std::vector<Joint> joints;
  std::optional<FreeJoint> free_joint;
  float gravcomp = 0;
  std::string info;

  Body() = default;
  Body(const Body& other);
  Body(Body&&) noexcept = default;
  Body& operator=(const Body& other);
  Body& operator=(Body&&) noexcept = default;
  ~Body();

  bool operator==(const Body&) const;
};

/// `<worldbody>`: read with the keys of a body; its check refuses what the world
/// cannot have (a pose, joints, an inertial, a child class).
struct WorldBody {
  std::optional<std::string> name;
  std::optional<std::string> child_class;
  std::vector<TreeNode> child_nodes;
  std::optional<std::array<float, 3>> pos;
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  bool mocap = false;
  std::optional<Inertia> inertial;
  std::vector<Joint> joints;
  std::optional<FreeJoint> free_joint;
  float gravcomp = 0;
  std::string info;

  WorldBody() = default;
  WorldBody(const WorldBody& other);
  WorldBody(WorldBody&&) noexcept = default;
  WorldBody& operator=(const WorldBody& other);
  WorldBody& operator=(WorldBody&&) noexcept = default;
  ~WorldBody();

  bool operator==(const WorldBody&) const;
};

/// `<frame>`: a pose and a child class for the nodes inside it.
struct Frame {
  std::optional<std::string> name;
  std::optional<std::string> childclass;
  std::optional<std::array<float, 3>> pos;
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  std::vector<TreeNode> nodes;
  std::string info;

  Frame() = default;
  Frame(const Frame& other);
  Frame(Frame&&) noexcept = default;
  Frame& operator=(const Frame& other);
  Frame& operator=(Frame&&) noexcept = default;
  ~Frame();

  bool operator==(const Frame&) const;
};

/// `<replicate>`: `count` copies of its content, offset and rotated step by step.
struct Replicate {
  std::uint64_t count = 0;
  std::optional<std::string> sep;
  std::optional<std::array<float, 3>> offset;
  std::optional<std::array<float, 3>> euler;
  std::vector<TreeNode> nodes;
  std::string info;

  Replicate() = default;
  Replicate(const Replicate& other);
  Replicate(Replicate&&) noexcept = default;
  Replicate& operator=(const Replicate& other);
  Replicate& operator=(Replicate&&) noexcept = default;
  ~Replicate();

  bool operator==(const Replicate&) const;
};

/// `<gsplat>` in the body tree: an instance of a Gaussian-splat cloud asset.
struct GaussianSplat {
  std::optional<std::string> name;
  std::string asset;
  std::optional<std::array<float, 3>> pos;
  std::optional<std::array<float, 4>> quat;
  std::optional<std::array<float, 3>> euler;
  std::optional<std::array<float, 4>> axis_angle;
  std::optional<std::array<float, 6>> xy_axes;
  std::optional<std::array<float, 3>> z_axis;
  std::optional<std::array<float, 3>> scale;
  std::optional<float> opacity;
  std::optional<float> splat_scale;
  std::optional<std::uint8_t> group;
  std::string info;

  bool operator==(const GaussianSplat&) const = default;
};

/// `<attach>`: grafts a body of an `<asset><model>` into the tree.
struct Attach {
  std::string model;
  std::string prefix;
  std::optional<std::string> body;
  std::string info;

  bool operator==(const Attach&) const = default;
};

/// One child of a body, frame, replicate or world body, chosen by its tag.
struct TreeNode : std::variant<Body, Replicate, Frame, Geom, Site, GaussianSplat, Light, Camera, Attach> {
  using variant::variant;

  /// Position coordinates this node adds to the model (free 7, ball 4, slide,
  /// hinge and unset 1, a free joint 7; a replicate counts its content `count` times).
  std::size_t nqpos() const;
  /// Velocity coordinates (free 6, ball 3, slide, hinge and unset 1, a free joint 6).
  std::size_t nqvel() const;
};


inline auto mjcf_declaration(std::type_identity<Inertia>) {
  return decl::element<Inertia>(
      "Inertia", decl::key("@pos", &Inertia::pos), decl::key("@quat", &Inertia::quat),
      decl::key("@euler", &Inertia::euler), decl::key("@axisangle", &Inertia::axis_angle),
      decl::key("@xyaxes", &Inertia::xy_axes), decl::key("@zaxis", &Inertia::z_axis),
      decl::key("@mass", &Inertia::mass), decl::key("@diaginertia", &Inertia::diag_inertia),
      decl::key("@fullinertia", &Inertia::full_inertia), decl::key("@__info", &Inertia::info));
}

inline auto mjcf_declaration(std::type_identity<FreeJoint>) {
  return decl::element<FreeJoint>("FreeJoint", decl::key("@name", &FreeJoint::name),
                                  decl::key("@group", &FreeJoint::group),
                                  decl::key("@__info", &FreeJoint::info));
}

/// The keys of `<body>`; `<worldbody>` is read with exactly the same ones.
template <class R>
auto body_element(const char* record_name) {
  return decl::element<R>(
      record_name, decl::key("@name", &R::name), decl::key("@childclass", &R::child_class),
      decl::key("$value", &R::child_nodes), decl::key("@pos", &R::pos), decl::key("@quat", &R::quat),
      decl::key("@euler", &R::euler), decl::key("@axisangle", &R::axis_angle),
      decl::key("@xyaxes", &R::xy_axes), decl::key("@zaxis", &R::z_axis),
      decl::key("@mocap", &R::mocap, false), decl::key("inertial", &R::inertial),
      decl::key("joint", &R::joints), decl::key("freejoint", &R::free_joint),
      decl::key("@gravcomp", &R::gravcomp, 0.0f), decl::key("@__info", &R::info));
}

inline auto mjcf_declaration(std::type_identity<Body>) { return body_element<Body>("Body"); }
inline auto mjcf_declaration(std::type_identity<WorldBody>) { return body_element<WorldBody>("WorldBody"); }

inline auto mjcf_declaration(std::type_identity<Frame>) {
  return decl::element<Frame>(
      "Frame", decl::key("@name", &Frame::name), decl::key("@childclass", &Frame::childclass),
      decl::key("@pos", &Frame::pos), decl::key("@quat", &Frame::quat), decl::key("@euler", &Frame::euler),
      decl::key("@axisangle", &Frame::axis_angle), decl::key("@xyaxes", &Frame::xy_axes),
      decl::key("@zaxis", &Frame::z_axis), decl::key("$value", &Frame::nodes),
      decl::key("@__info", &Frame::info));
}

inline auto mjcf_declaration(std::type_identity<Replicate>) {
  return decl::element<Replicate>(
      "Replicate", decl::key("@count", &Replicate::count), decl::key("@sep", &Replicate::sep),
      decl::key("@offset", &Replicate::offset), decl::key("@euler", &Replicate::euler),
      decl::key("$value", &Replicate::nodes), decl::key("@__info", &Replicate::info));
}

inline auto mjcf_declaration(std::type_identity<GaussianSplat>) {
  return decl::element<GaussianSplat>(
      "GaussianSplat", decl::key("@name", &GaussianSplat::name),
      decl::key("@asset", &GaussianSplat::asset), decl::key("@pos", &GaussianSplat::pos),
      decl::key("@quat", &GaussianSplat::quat), decl::key("@euler", &GaussianSplat::euler),
      decl::key("@axisangle", &GaussianSplat::axis_angle), decl::key("@xyaxes", &GaussianSplat::xy_axes),
      decl::key("@zaxis", &GaussianSplat::z_axis), decl::key("@scale", &GaussianSplat::scale),
      decl::key("@opacity", &GaussianSplat::opacity), decl::key("@splatscale", &GaussianSplat::splat_scale),
      decl::key("@group", &GaussianSplat::group), decl::key("@__info", &GaussianSplat::info));
}

inline auto mjcf_declaration(std::type_identity<Attach>) {
  return decl::element<Attach>("Attach", decl::key("@model", &Attach::model, std::string()),
                               decl::key("@prefix", &Attach::prefix, std::string()),
                               decl::key("@body", &Attach::body), decl::key("@__info", &Attach::info));
}

inline auto mjcf_declaration(std::type_identity<TreeNode>) {
  return decl::tagged<TreeNode>("TreeNode", decl::tag<Body>("body"), decl::tag<Replicate>("replicate"),
                                decl::tag<Frame>("frame"), decl::tag<Geom>("geom"), decl::tag<Site>("site"),
                                decl::tag<GaussianSplat>("gsplat"), decl::tag<Light>("light"),
                                decl::tag<Camera>("camera"), decl::tag<Attach>("attach"));
}

}  // namespace mjcf_parser::model
