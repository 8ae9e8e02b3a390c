#pragma once

// Broken model files for the tests of the MJCF readers: what loading a file held in memory
// ends with, and the check that an error names the file holding the mistake, whether that
// file is the top file or one it includes.

#include <map>
#include <ostream>
#include <string>

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>

namespace mjcf_parser_testing {

/// A case of a table of broken files: `text` is the file (or what the test makes it from),
/// `error` the message its load ends with, where "{file}" stands for the file that holds
/// the mistake.
struct BrokenFile {
  const char* what;
  std::string text;
  std::string error;
};

/// GoogleTest names a case by its `what`.
inline void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.what; }

/// What loading `top` from `files` ends with: the error's message, or "loaded".
/// `load(loader, top)` gives a std::expected whose error has `message()`.
template <class Load>
std::string load_error(const Load& load, const std::map<std::string, std::string>& files, const std::string& top) {
  const common_compiler_testing::MemoryLoader loader(files);
  const auto loaded = load(loader, top);
  return loaded ? std::string("loaded") : loaded.error().message();
}

/// `error` with its "{file}" replaced by `file`.
inline std::string in_file(std::string error, const std::string& file) {
  return error.replace(error.find("{file}"), 6, file);
}

/// Loads `text` as the top file "w/top.xml", then as "w/parts/arm.xml" included by the top
/// file: each load fails with `error`, its "{file}" standing for the file holding `text`.
template <class Load>
void expect_error_names_its_file(const Load& load, const std::string& text, const std::string& error) {
  EXPECT_EQ(load_error(load, {{"w/top.xml", text}}, "w/top.xml"), in_file(error, "w/top.xml"));
  const std::string includer = "<mujoco>\n<include file='parts/arm.xml'/>\n</mujoco>";
  EXPECT_EQ(load_error(load, {{"w/top.xml", includer}, {"w/parts/arm.xml", text}}, "w/top.xml"),
            in_file(error, "w/parts/arm.xml"));
}

}  // namespace mjcf_parser_testing
