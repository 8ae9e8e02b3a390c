#include "common_compiler/mesh/obj.hpp"

#include "mesh_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace {

using common_compiler::mesh::obj_model_to_mesh;
using common_compiler::mesh::ObjModel;
using common_compiler::mesh::read_obj_models;
using namespace mesh_fixtures;

TEST(Obj, CubeHasTwoNamedModelsWithNormalsAndTexcoords) {
  auto models = read_obj_models(fixture("cube.obj"));
  ASSERT_TRUE(models) << models.error().message();
  ASSERT_EQ(models->size(), 2u);
  EXPECT_EQ((*models)[0].name, "lid");
  EXPECT_EQ((*models)[1].name, "box");

  auto lid = obj_model_to_mesh((*models)[0], "lid");
  EXPECT_EQ(lid.name, "lid");
  // The quad 5 6 7 8 is split along its diagonal 6-8; vertices come in first-use order.
  EXPECT_EQ(vertices(lid), (V3{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(triangles(lid), (U3{{0, 1, 2}, {1, 3, 2}}));
  EXPECT_EQ(normals(lid), V3(4, {0, 0, 1}));
  // V flipped: (u, v) -> (u, 1 - v).
  EXPECT_EQ(texcoords(lid), (V2{{0, 1}, {1, 1}, {0, 0}, {1, 0}}));
  EXPECT_FALSE(lid.tangents);

  // Five faces of four corners each, no corner shared (each face has its own normal).
  auto box = obj_model_to_mesh((*models)[1], "box");
  ASSERT_EQ(box.vertices.size(), 20u);
  EXPECT_EQ(triangles(box).size(), 10u);
  const V3 box_vertices = vertices(box);
  EXPECT_EQ(V3(box_vertices.begin(), box_vertices.begin() + 4), (V3{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
  const V3 box_normals = *normals(box);
  EXPECT_EQ(V3(box_normals.begin(), box_normals.begin() + 4), V3(4, {0, 0, -1}));
  EXPECT_EQ(V3(box_normals.begin() + 4, box_normals.begin() + 8), V3(4, {1, 0, 0}));
  EXPECT_EQ(texcoords(box)->size(), 20u);
  EXPECT_TRUE(box.validate());
}

TEST(Obj, CornersSharingAllAttributesShareOneVertex) {
  auto models = read_obj_models("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n");
  ASSERT_TRUE(models);
  ASSERT_EQ(models->size(), 1u);
  auto mesh = obj_model_to_mesh(models->front(), "m");
  EXPECT_EQ(vertices(mesh), (V3{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(triangles(mesh), (U3{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_FALSE(mesh.normal);
  EXPECT_FALSE(mesh.texcoord);
}

TEST(Obj, UnnamedModelAndIgnoredElements) {
  auto models = read_obj_models("v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\np 3\nf 1 2 3\n");
  ASSERT_TRUE(models);
  ASSERT_EQ(models->size(), 1u);
  EXPECT_EQ(models->front().name, "unnamed_object");
  EXPECT_EQ(models->front().indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(Obj, AttributeOnOnlySomeCornersIsDropped) {
  auto models = read_obj_models("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0.5 0.5\nf 1//1 2/1/1 3//1\n");
  ASSERT_TRUE(models) << models.error().message();
  auto mesh = obj_model_to_mesh(models->front(), "m");
  EXPECT_EQ(normals(mesh), V3(3, {0, 0, 1}));
  EXPECT_FALSE(mesh.texcoord);
}

TEST(Obj, ConversionFlipsVAndLeavesMissingListsAbsent) {
  ObjModel model{"ignored", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0.25f, 0.1f, 0, 0, 1, 1}, {0, 1, 2}};
  auto mesh = obj_model_to_mesh(model, "given");
  EXPECT_EQ(mesh.name, "given");
  EXPECT_EQ(texcoords(mesh), (V2{{0.25f, 0.9f}, {0, 1}, {1, 0}}));
  EXPECT_FALSE(mesh.normal);

  model.texcoords.clear();
  model.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  mesh = obj_model_to_mesh(model, "n");
  EXPECT_FALSE(mesh.texcoord);
  EXPECT_EQ(normals(mesh), V3(3, {0, 0, 1}));
  EXPECT_EQ(triangles(mesh), (U3{{0, 1, 2}}));
}

TEST(Obj, FileWithoutFacesHasNoModels) {
  for (const char* text : {"", "v 0 0 0\nv 1 0 0\nl 1 2\n"}) {
    auto models = read_obj_models(text);
    ASSERT_TRUE(models);
    EXPECT_TRUE(models->empty());
  }
}

TEST(Obj, BadFilesAreParseErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"v 0 0 0\nf 1 2 x\n", "OBJ line 2: face index `x` is not a whole number"},
      // Lines end at LF, CRLF or a lone CR; every token is a whole decimal number or refused.
      {"v 0 0 0\rv 1 0 0\r\nv 0 1 0\rf 1 2 1.5abc\r", "OBJ line 4: face index `1.5abc` is not a whole number"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -1e309\n", "OBJ line 4: face index `-1e309` is not a whole number"},
      {"v 0 0 0\nv 1\xff 0 0\n", "OBJ line 2: coordinate `1\\xff` is not a finite 32-bit number"},
      {"v 0x1p3 0 0\n", "OBJ line 1: coordinate `0x1p3` is not a finite 32-bit number"},
      {"v 0 0 0\nf 1 2 " + std::string(100, '7') + "\n",
       "OBJ line 2: face index `" + std::string(40, '7') + "…` (100 bytes) does not fit 32 bits"},
      {"\xff\xfev\x00", "text encoded as UTF-16 (little-endian) is not read; save it as UTF-8"},
      {"v 0 0 0\nv 1 0 0\no part\nf 1 2 5\n", "OBJ model `part` refers to position 5 of 2"},
      // A name that is no text is shown escaped, so that the message is text.
      {"v 0 0 0\nv 1 0 0\no p\xe9\xff\xc3\xa9\nf 1 2 5\n", "OBJ model `p\\xe9\\xff\xc3\xa9` refers to position 5 of 2"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//2\n", "OBJ model `unnamed_object` refers to normal 2 of 1"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/3 3/1\n",
       "OBJ model `unnamed_object` refers to texture coordinate 3 of 1"},
      // The reader would read these coordinates as 0 and wrap the indices modulo 2³².
      {"v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "OBJ line 1: coordinate `nan` is not a finite 32-bit number"},
      {"v 0 0 0\nv 1 -inf 0\nv 0 1 0\nf 1 2 3\n", "OBJ line 2: coordinate `-inf` is not a finite 32-bit number"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 1e39\nf 1 2 3\n", "OBJ line 3: coordinate `1e39` is not a finite 32-bit number"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 one\nf 1//1 2//1 3//1\n",
       "OBJ line 4: coordinate `one` is not a finite 32-bit number"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 4294967300 2 3\n", "OBJ line 5: face index `4294967300` does not fit 32 bits"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/2147483648 2/1 3/1\n",
       "OBJ line 5: face index `2147483648` does not fit 32 bits"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -2147483649 2 3\n", "OBJ line 4: face index `-2147483649` does not fit 32 bits"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n",
       "OBJ line 4: face index `99999999999999999999` does not fit 32 bits"},
  };
  for (const Case& c : cases) {
    auto models = read_obj_models(c.text);
    ASSERT_FALSE(models) << c.text;
    EXPECT_TRUE(std::holds_alternative<common_compiler::error::LoadError::Parse>(models.error().value));
    EXPECT_EQ(models.error().message(), c.message);
  }
}

// Tags are not used, and the reader would size each tag's lists by the counts its line
// claims (8,192 values of each kind from "9999"), copied into every model: a file of such
// lines would take gigabytes. They are read as comments.
TEST(Obj, TagLinesAreIgnored) {
  const std::string faces = "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 3 2 1\n";
  std::string tagged = "t crease 2/1/0 1 2 3.5\n";
  for (int i = 0; i < 200; ++i) tagged += " \tt 1 9999/9999/9999\r\n";
  auto models = read_obj_models(tagged + faces);
  ASSERT_TRUE(models) << models.error().message();
  ASSERT_EQ(models->size(), 2u);
  EXPECT_EQ((*models)[1].name, "b");
  EXPECT_EQ((*models)[1].positions, (std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0, 0}));
}

// A face of n corners costs the triangulation up to n³ steps: faces are read up to 64
// corners, counted on the line as the reader splits it (spaces and tabs between corners,
// a NUL ends the line, "\r\n" and a lone '\r' end lines).
TEST(Obj, FacesOfMoreThan64CornersAreParseErrors) {
  auto ring = [](int corners) {
    std::string text;
    for (int i = 0; i < corners; ++i)
      text += fmt::format("v {} {} 0\n", std::cos(i * 2 * M_PI / corners), std::sin(i * 2 * M_PI / corners));
    return text;
  };
  auto face = [](int corners, std::string_view separator) {
    std::string text = "f";
    for (int i = 1; i <= corners; ++i) text += fmt::format("{}{}", separator, i);
    return text;
  };
  auto cap = read_obj_models(ring(64) + face(64, " ") + "\n");
  ASSERT_TRUE(cap) << cap.error().message();
  EXPECT_EQ(cap->front().indices.size(), 3u * 62);
  using namespace std::string_literals;
  EXPECT_TRUE(read_obj_models(ring(64) + "  f" + face(64, " \t").substr(1) + "\0 1 2 3\n"s));

  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {ring(65) + face(65, " ") + "\n", "OBJ face at line 66 has 65 corners; faces of at most 64 corners are read"},
      {"# a polygon\r\nv 0 0 0\rv 1 0 0\n\t" + face(10000, "  "),
       "OBJ face at line 4 has 10000 corners; faces of at most 64 corners are read"},
  };
  for (const Case& c : cases) {
    auto models = read_obj_models(c.text);
    ASSERT_FALSE(models);
    EXPECT_TRUE(std::holds_alternative<common_compiler::error::LoadError::Parse>(models.error().value));
    EXPECT_EQ(models.error().message(), c.message);
  }
}

}  // namespace
