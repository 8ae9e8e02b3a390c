/*
 * Checks how an asset's file name becomes a path, given the source tag of the element naming it,
 * an optional asset directory and the base directory. The fake loader knows a file by its exact
 * spelling, so the cases pin both the path that is probed and the one that is returned. For
 * `./a.obj` under `meshes` the probe is `/w/meshes/./a.obj`, while the result is `meshes/a.obj`.
 */
#include "mjcf_parser/post_parse/resolve_file_path.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using mjcf_parser::post_parse::resolve_file_path;

class ExistingFiles final : public common_compiler::AsyncLoad2Buf {
public:
  explicit ExistingFiles(std::set<std::string> paths) : paths_(std::move(paths)) {}
  std::expected<std::string, tarven_utils::path::PathError> try_load_async(const std::filesystem::path& path) const override {
    return std::unexpected(tarven_utils::path::PathError{path, {}, "not read here"});
  }
  // Compares text without normalizing it: `/w/x/../a.obj` and `/w/a.obj` are different files here.
  bool exists(const std::filesystem::path& path) const override { return paths_.contains(path.string()); }

private:
  std::set<std::string> paths_;
};

TEST(ResolveFilePath, LocatesAssets) {
  struct Case {
    const char* name;
    std::set<std::string> existing;
    const char* file;
    const char* tag;
    std::optional<std::filesystem::path> asset_directory;
    const char* base;
    const char* expected;
  };
  // A result below the base is normalized and made relative to it, so `/w/x/../a.obj` gives
  // `a.obj`; `/data/a.obj` lies outside `/w` and stays absolute. A tag without a file name still
  // resolves.
  const Case cases[] = {
      {"under meshdir", {"/w/meshes/./a.obj"}, "./a.obj", "at line: 3 in: /w/top.xml", "meshes", "/w", "meshes/a.obj"},
      {"beside the include", {"/w/parts/a.obj"}, "a.obj", "at line: 3 in: /w/parts/arm.xml", "meshes", "/w",
       "parts/a.obj"},
      {"beside the top document ignores the directory", {"/w/a.obj"}, "a.obj", "at line: 3 in: /w/top.xml", "meshes",
       "/w", "a.obj"},
      {"no asset directory", {"/w/x/../a.obj"}, "x/../a.obj", "at line: 1 in: /w/top.xml", std::nullopt, "/w", "a.obj"},
      {"absolute file", {"/data/./a.obj"}, "/data/./a.obj", "at line: 1", "meshes", "/w", "/data/a.obj"},
      {"document without path", {"a.obj"}, "a.obj", "at line: 1", std::nullopt, "", "a.obj"},
  };
  for (const Case& c : cases) {
    ExistingFiles loader(c.existing);
    auto path = resolve_file_path(c.file, c.tag, c.asset_directory, c.base, loader);
    ASSERT_TRUE(path.has_value()) << c.name << ": " << path.error().message();
    EXPECT_EQ(path->string(), c.expected) << c.name;
  }
}

TEST(ResolveFilePath, Failures) {
  ExistingFiles none({});
  // Neither candidate exists; the message names the one in the asset directory, not the one beside
  // the include.
  auto missing = resolve_file_path("a.obj", "at line: 3 in: /w/parts/arm.xml", std::filesystem::path("meshes"), "/w", none);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(),
            "Invalid path `/w/meshes/a.obj`: asset `a.obj` was not found at the primary path or relative to its include file");
  auto no_file = resolve_file_path("a.obj", "at line: 3", std::nullopt, "", none);
  ASSERT_FALSE(no_file.has_value());
  EXPECT_EQ(no_file.error().message(),
            "Invalid path `a.obj`: asset `a.obj` was not found at the primary path or relative to its include file");
  // A tag whose file is `/` leaves no directory to search beside, which has its own error instead
  // of the not-found one.
  auto no_parent = resolve_file_path("a.obj", "at line: 3 in: /", std::nullopt, "/w", none);
  ASSERT_FALSE(no_parent.has_value());
  EXPECT_EQ(no_parent.error().message(), "Path has no parent: /");
}

}  // namespace
