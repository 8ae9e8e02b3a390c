#pragma once

// Looks up the embedded SPIR-V of one shader variant: a module path, an entry point and
// a set of defs ("NAME" or "NAME=value", in any order).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace app_framework::render {

/// A boolean specialisation constant (`layout(constant_id = id) const bool NAME`): a
/// def that only picks a code path, set when the pipeline is made instead of compiling
/// another variant.
struct BoolConstant {
  std::uint32_t id = 0;
  bool value = false;
};

/// A 32-bit unsigned integer specialisation constant (`layout(constant_id = id) const
/// uint NAME`): a count the shader's loops take, set when the pipeline is made, so values
/// no build step saw (user-chosen quality levels) need no variant of their own.
struct UintConstant {
  std::uint32_t id = 0;
  std::uint32_t value = 0;
};

/// What a pipeline names as one of its shaders.
struct ShaderSource {
  std::string module;
  std::string entry;
  std::vector<std::string> defs;
  std::vector<BoolConstant> constants = {};
  std::vector<UintConstant> uint_constants = {};
};

/// A variant that no build step compiled.
struct ShaderVariantMissing {
  ShaderSource source;
  std::string message() const;
};

std::expected<std::span<const std::uint32_t>, ShaderVariantMissing> find_shader(
    const ShaderSource& source);

}  // namespace app_framework::render
