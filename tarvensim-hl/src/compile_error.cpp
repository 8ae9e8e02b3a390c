/*
 * Turns a compile error into its message text. CompileError::message visits the stored variant
 * with MessageOf, whose overloads prefix the payload text, format its fields or pass the text
 * through.
 */
#include "tarvensim_hl/vsd2model/compile_error.hpp"

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_hl::vsd2model {
namespace {

// The placeholder goes through the same debug formatting as a real name, so both appear in the
// same form.
std::string quoted_name(const std::optional<std::string>& name) {
  return tarven_utils::text::debug(name ? std::string_view(*name) : std::string_view("<unnamed>"));
}

// There is no catch-all overload, so a new alternative in the error variant does not compile at
// std::visit until it gets a message here.
struct MessageOf {
  std::string operator()(const AssetLoadFailed& e) const { return "Asset loading failed: " + e.text; }
  std::string operator()(const MissingDependency& e) const { return "Missing required dependency: " + e.text; }
  std::string operator()(const MeshNotFound& e) const { return "Mesh not found in assets: " + e.text; }
  std::string operator()(const MeshHasNoVertices& e) const {
    return "Mesh has no vertices, cannot compute primitive shape: " + e.text;
  }
  std::string operator()(const MeshCookingFailed& e) const { return "Mesh cooking failed: " + e.text; }
  std::string operator()(const UnsupportedPrimitiveShape& e) const {
    return "Unsupported primitive shape type: " + e.text;
  }
  std::string operator()(const InvalidSensorConfig& e) const { return "Invalid sensor configuration: " + e.text; }
  std::string operator()(const NonPositiveMass& e) const {
    return fmt::format("Dynamic link {} must have positive mass, got {}", quoted_name(e.link_name),
                       tarven_utils::text::display(e.mass));
  }
  std::string operator()(const InvalidInertia& e) const {
    // With a geometry present the message names both it and its link; otherwise the link as a
    // whole is reported.
    if (e.geometry) {
      return fmt::format("Invalid inertia for Geometry index {} ({}) on Link at link index {} ({}): {}",
                         e.geometry->index, quoted_name(e.geometry->name), e.link_index, quoted_name(e.link_name),
                         e.reason);
    }
    return fmt::format("Invalid inertia for Link at link index {} ({}): {}", e.link_index, quoted_name(e.link_name),
                       e.reason);
  }
  // The text is already a complete message, as built by the keyframe and timestep checks, so it
  // gets no prefix.
  std::string operator()(const InvalidScene& e) const { return e.text; }
};

}  // namespace

std::string CompileError::message() const { return std::visit(MessageOf{}, value); }

}  // namespace tarvensim_hl::vsd2model
