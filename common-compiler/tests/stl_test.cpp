#include "common_compiler/mesh/stl.hpp"

#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

using common_compiler::mesh::read_stl_buf;
using common_compiler::mesh::read_stl_file;
using namespace mesh_fixtures;

// A binary STL from (normal, three corners) facets.
std::string binary_stl(const std::vector<std::array<float, 12>>& facets) {
  std::string out(80, ' ');
  auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  };
  put32(static_cast<std::uint32_t>(facets.size()));
  for (const auto& f : facets) {
    for (float x : f) put32(std::bit_cast<std::uint32_t>(x));
    out += std::string(2, '\0');
  }
  return out;
}

TEST(Stl, AsciiAndBinaryGiveTheSameSquare) {
  for (const char* file : {"square_ascii.stl", "square_binary.stl"}) {
    SCOPED_TRACE(file);
    auto mesh = read_stl_file(mesh_dir() / file);
    ASSERT_TRUE(mesh) << mesh.error().message();
    EXPECT_EQ(mesh->name, "0");
    EXPECT_EQ(vertices(*mesh), (V3{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(triangles(*mesh), (U3{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(normals(*mesh), V3(6, {0, 0, 1}));
    EXPECT_FALSE(mesh->texcoord);
    EXPECT_FALSE(mesh->tangents);
  }
}

TEST(Stl, NormalsKeptOnlyWhenSomeComponentSumExceedsThreshold) {
  struct Case {
    std::array<float, 3> normal;
    bool kept;
  };
  const Case cases[] = {
      {{0, 0, 1}, true},        {{0, 0, -1}, false},   {{0, 0, 0}, false},
      {{1, -1, 0.0005f}, false}, {{1, -1, 0.002f}, true}, {{-1, 0.5f, 0.6f}, true},
  };
  for (const Case& c : cases) {
    const auto [x, y, z] = c.normal;
    auto mesh = read_stl_buf(binary_stl({{x, y, z, 0, 0, 0, 1, 0, 0, 0, 1, 0}}));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(vertices(*mesh), (V3{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(triangles(*mesh), (U3{{0, 1, 2}}));
    if (c.kept)
      EXPECT_EQ(normals(*mesh), V3(3, c.normal)) << x << " " << y << " " << z;
    else
      EXPECT_FALSE(mesh->normal) << x << " " << y << " " << z;
  }
}

TEST(Stl, OneFacetOfManyWithPositiveSumKeepsAllNormals) {
  auto mesh = read_stl_buf(binary_stl({{0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0}}));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(normals(*mesh), (V3{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
  EXPECT_EQ(triangles(*mesh), (U3{{0, 1, 2}, {3, 4, 5}}));
}

TEST(Stl, WithoutFacetsIsAnEmptyMesh) {
  for (const std::string& bytes : {binary_stl({}), std::string("solid empty\nendsolid empty\n")}) {
    auto mesh = read_stl_buf(bytes);
    ASSERT_TRUE(mesh) << mesh.error().message();
    EXPECT_TRUE(mesh->vertices.empty());
    ASSERT_TRUE(mesh->triangles);
    EXPECT_TRUE(mesh->triangles->empty());
    EXPECT_FALSE(mesh->normal);
    EXPECT_EQ(mesh->name, "0");
  }
}

TEST(Stl, AsciiAcceptsSeveralSolidsAndExponents) {
  auto mesh = read_stl_buf(
      "solid a\nfacet normal 0 0 1e0\nouter loop\nvertex 0 0 0\nvertex 1.5e1 0 0\nvertex 0 -2.5 0\n"
      "endloop\nendfacet\nendsolid a\nsolid b\nendsolid\n");
  ASSERT_TRUE(mesh) << mesh.error().message();
  EXPECT_EQ(vertices(*mesh), (V3{{0, 0, 0}, {15, 0, 0}, {0, -2.5f, 0}}));
}

TEST(Stl, BadFilesAreParseErrors) {
  std::string truncated = binary_stl({{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}});
  truncated.resize(truncated.size() - 7);
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {truncated, "binary STL with 2 facets needs 184 bytes, found 177"},
      {binary_stl({}) + "x", "binary STL with 0 facets needs 84 bytes, found 85"},
      {"", "binary STL needs at least 84 bytes, found 0"},
      {"abc", "binary STL needs at least 84 bytes, found 3"},
      {"solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n",
       "ASCII STL line 6: expected `vertex`, found `endloop`"},
      {"solid a\nfacet normal 0 x 1\n", "ASCII STL line 2: expected a number, found `x`"},
      {"solid a\nfacet normal 0 0\n", "ASCII STL: expected a number, found end of file"},
      {"solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n", "ASCII STL: expected `vertex`, found end of file"},
      {"solid a\nfacets\n", "ASCII STL line 2: expected `facet` or `endsolid`, found `facets`"},
      {"solid a\nendsolid a\nfacet", "ASCII STL line 3: expected `solid` or end of file, found `facet`"},
      // Lines end at LF, CRLF or a lone CR; every number is a whole finite decimal one.
      {"solid a\rfacet normal 0 0 1\r\nouter loop\rvertex nan 0 0\r", "ASCII STL line 4: expected a number, found `nan`"},
      {"solid a\nfacet normal 0 0 1e309\n", "ASCII STL line 2: expected a number, found `1e309`"},
      {"solid a\nfacet normal 0 0 1.5abc\n", "ASCII STL line 2: expected a number, found `1.5abc`"},
      {"solid a\nfacet normal 0 0 1\xff\n", "ASCII STL line 2: expected a number, found `1\\xff`"},
      {"solid a\nfacet normal 0 0 " + std::string(50, '9') + "\n",
       "ASCII STL line 2: expected a number, found `" + std::string(40, '9') + "…` (50 bytes)"},
      {"\xff\xfes\0o\0l\0i\0d\0", "STL: text encoded as UTF-16 (little-endian) is not read; save it as UTF-8"},
  };
  for (const Case& c : cases) {
    auto mesh = read_stl_buf(c.bytes);
    ASSERT_FALSE(mesh) << c.message;
    EXPECT_TRUE(std::holds_alternative<common_compiler::error::LoadError::Parse>(mesh.error().value));
    EXPECT_EQ(mesh.error().message(), c.message);
  }
}

// A byte-order mark, the line ends and signed numbers change nothing; nor does a header
// that begins with a byte-order mark in a binary file of the right size.
TEST(Stl, AsciiTextReadsAlikeWhateverItsLineEndsAndMarks) {
  const std::string lf = "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid a\n";
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t at = 0, next; at < lf.size(); at = next + from.size()) {
      next = std::min(lf.find(from, at), lf.size());
      out += lf.substr(at, next - at);
      if (next < lf.size()) out += to;
    }
    return out;
  };
  std::string binary_with_mark = binary_stl({{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}});
  binary_with_mark.replace(0, 3, "\xEF\xBB\xBF");
  for (const std::string& bytes : {replaced("\n", "\r\n"), replaced("\n", "\r"), "\xEF\xBB\xBF" + lf,
                                   replaced(" 1 ", " +1 "), replaced(" 0 ", " -0 "), binary_with_mark}) {
    auto mesh = read_stl_buf(bytes);
    ASSERT_TRUE(mesh) << mesh.error().message();
    EXPECT_EQ(vertices(*mesh), (V3{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(triangles(*mesh), (U3{{0, 1, 2}}));
  }
}

TEST(Stl, UnreadableFileIsAnIoError) {
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  const Case cases[] = {
      {mesh_dir() / "missing.stl", "No such file or directory"},
      {mesh_dir(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
  };
  for (const Case& c : cases) {
    auto mesh = read_stl_file(c.path);
    ASSERT_FALSE(mesh);
    ASSERT_TRUE(std::holds_alternative<common_compiler::error::LoadError::IoError>(mesh.error().value));
    EXPECT_EQ(mesh.error().message(), "read_to_buf failed: " + c.path.string() + ": " + c.reason);
  }
}

}  // namespace
