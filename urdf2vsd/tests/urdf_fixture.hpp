#pragma once

// Small URDF documents and the compile of one through the public entry points.

#include <string>

#include <gtest/gtest.h>

#include "urdf2vsd/async_load.hpp"
#include "urdf2vsd/read_urdf.hpp"

namespace urdf2vsd::test {

/// A <robot name="r"> document around `body`.
inline std::string robot(const std::string& body) { return "<robot name=\"r\">" + body + "</robot>"; }

inline urdf::Robot read(const std::string& text) {
  auto robot = urdf::read_urdf(text);
  EXPECT_TRUE(robot.has_value()) << robot.error();
  return robot.value_or(urdf::Robot{});
}

inline convert::world::CompiledWorld compile(const std::string& text) {
  auto compiled = convert::world::compile_world(read(text));
  EXPECT_TRUE(compiled.has_value()) << compiled.error().message();
  return compiled ? std::move(*compiled) : convert::world::CompiledWorld{};
}

/// The compile's error text.
inline std::string compile_error(const std::string& text) {
  auto compiled = convert::world::compile_world(read(text));
  EXPECT_FALSE(compiled.has_value());
  return compiled ? std::string() : compiled.error().message();
}

}  // namespace urdf2vsd::test
