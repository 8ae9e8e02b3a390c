/*
 * Holds the document's compile settings and maps each attribute to its member. Nothing is applied
 * here, so an unset member leaves the choice of a default to the code that reads it.
 */
#pragma once

// `<compiler>`: angle unit, Euler sequence, asset directories and compile switches.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/elements/enumerations.hpp"

#include <optional>
#include <string>

namespace mjcf_parser::model {

struct Compiler {
  std::optional<Angle> angle;
  std::optional<EulerSeq> euler_seq;
  std::optional<std::string> mesh_dir;
  std::optional<std::string> asset_dir;
  std::optional<std::string> texture_dir;
  // For the switches from here on, test the contained value and not just the optional: one that
  // holds false still converts to true.
  std::optional<bool> auto_limits;
  std::optional<bool> fitaabb;
  std::optional<bool> compress;
  std::string info;

  bool operator==(const Compiler&) const = default;
};

inline auto mjcf_declaration(std::type_identity<Compiler>) {
  return decl::element<Compiler>(
      "Compiler",
      decl::key("@angle", &Compiler::angle),
      decl::key("@eulerseq", &Compiler::euler_seq),
      decl::key("@meshdir", &Compiler::mesh_dir),
      decl::key("@assetdir", &Compiler::asset_dir),
      decl::key("@texturedir", &Compiler::texture_dir),
      decl::key("@autolimits", &Compiler::auto_limits),
      decl::key("@fitaabb", &Compiler::fitaabb),
      decl::key("@compress", &Compiler::compress),
      decl::key("@__info", &Compiler::info));
}


}  // namespace mjcf_parser::model
