/*
 * Loads COLLADA text from memory and compares the meshes, materials, textures, log lines and error
 * messages that come back. The tests start from the fixture scene.dae, edited by text replacement
 * where a fault or variant is wanted, or from a short literal where the whole document is to be
 * wrong. One shared check holds the expected scene, so the same demands apply to different
 * encodings and to a file that merely draws a warning. Failed loads must come back as parse
 * errors, even when the importer crashes.
 */
#include "common_compiler/mesh/mesh_loader.hpp"

#include "mesh_fixtures.hpp"

#include <tarven_log_testing/log_capture.hpp>
#include <tarven_utils/text.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common_compiler::error::LoadError;
using common_compiler::mesh::InFileMeshSet;
using common_compiler::mesh::TarvenMeshLoader;
using namespace mesh_fixtures;
namespace visuals = velkora_scene_descriptor::visuals;

// Changes the first occurrence only. A piece that is not in the text fails the test and leaves the
// text as it was, so an edited fixture cannot silently turn a case into a plain load.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each character as two bytes in the given order, after the byte-order mark.
std::string utf16(const std::string& ascii, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // ASCII characters fit in one byte, so the other byte of each unit is zero: '<' becomes 00 3C in
  // big-endian order and 3C 00 in little-endian order.
  for (char c : ascii) {
    if (big_endian) out.push_back('\0');
    out.push_back(c);
    if (!big_endian) out.push_back('\0');
  }
  return out;
}

// Holds the expected content of the fixture. A failed ASSERT returns from this function only, so
// the calling test goes on after it.
void expect_scene(const InFileMeshSet& set, const std::filesystem::path& path) {
  EXPECT_EQ(set.name, path.string());
  ASSERT_EQ(set.meshes.size(), 3u);
  // The marker geometry is instanced twice: the second instance is at position 2.
  EXPECT_EQ(set.meshes[0].first, "plate");
  EXPECT_EQ(set.meshes[1].first, "marker");
  EXPECT_EQ(set.meshes[2].first, "marker_2");

  const auto& plate = set.meshes[0].second;
  EXPECT_EQ(plate.mesh.name, "plate");
  EXPECT_EQ(plate.material, "wood");
  // The two triangles share the corners (0,0,0) and (2,1,0), but each corner has a vertex of its
  // own: four distinct positions become six vertices, and the indices simply count up.
  EXPECT_EQ(vertices(plate.mesh), (V3{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}, {2, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(triangles(plate.mesh), (U3{{0, 1, 2}, {3, 4, 5}}));
  EXPECT_EQ(normals(plate.mesh), V3(6, {0, 0, 1}));
  // Runs parallel to the vertices, so vertices 0 and 3, at the same position, carry the same pair
  // here.
  EXPECT_EQ(texcoords(plate.mesh), (V2{{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0.75f}}));

  // Positions moved by the nodes' accumulated translations; no normals in the file.
  const auto& marker = set.meshes[1].second;
  EXPECT_EQ(marker.mesh.name, "marker");
  EXPECT_EQ(marker.material, "red");
  EXPECT_EQ(vertices(marker.mesh), (V3{{10, 0, 5}, {11, 0, 5}, {10, 1, 5}}));
  EXPECT_EQ(triangles(marker.mesh), (U3{{0, 1, 2}}));
  EXPECT_FALSE(marker.mesh.normal);
  EXPECT_FALSE(marker.mesh.texcoord);
  // The same triangle as the marker above, placed by its other node: x is smaller by 10, y and z
  // agree.
  EXPECT_EQ(vertices(set.meshes[2].second.mesh), (V3{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}));

  ASSERT_EQ(set.materials.size(), 2u);
  const visuals::Material& wood = set.materials.at("wood");
  EXPECT_EQ(wood.name, "wood");
  EXPECT_EQ(wood.texture_name, "textures/wood.png");
  EXPECT_FLOAT_EQ(wood.reflectance, 0.25f);
  const visuals::Material& red = set.materials.at("red");
  EXPECT_EQ(red.color, (visuals::Color{{1, 0, 0, 1}}));
  EXPECT_FALSE(red.texture_name);
  EXPECT_EQ(red.reflectance, 0.0f);
  // Compared with a default material, so the test holds whatever that default is.
  EXPECT_EQ(red.metallic, visuals::Material{}.metallic);

  ASSERT_EQ(set.textures.size(), 1u);
  visuals::Texture texture;
  texture.name = "textures/wood.png";
  // The name stays as the file writes it, while the source is joined to the directory of the .dae
  // file: for "/w/scene.dae" it is "/w/textures/wood.png".
  texture.source = visuals::TextureFile{path.parent_path() / "textures/wood.png"};
  texture.gen_mipmaps = true;
  EXPECT_EQ(set.textures.at("textures/wood.png"), texture);
}

TEST(Dae, SceneMeshesMaterialsAndTextures) {
  const std::filesystem::path path = mesh_dir() / "scene.dae";
  const std::string text = fixture("scene.dae");
  // Plain UTF-8, UTF-8 with a byte-order mark, and UTF-16 in both byte orders must give the same
  // scene.
  for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, utf16(text, false), utf16(text, true)}) {
    auto set = TarvenMeshLoader::read_buf(bytes, path);
    ASSERT_TRUE(set) << set.error().message();
    expect_scene(*set, path);
  }
  auto upper = TarvenMeshLoader::read_buf(text, "scene.DAE");
  ASSERT_TRUE(upper) << upper.error().message();
  // A bare file name: textures relative to the empty directory.
  EXPECT_EQ(upper->textures.at("textures/wood.png").source, visuals::TextureSource(visuals::TextureFile{"textures/wood.png"}));
}

// Exporters repeat camera ids; the import reads geometry only, so only that must be
// unambiguous.
TEST(Dae, IdRepeatedOutsideTheGeometryIsWarned) {
  const std::filesystem::path path = mesh_dir() / "scene.dae";
  const std::string camera =
      R"(<camera id="Camera_001-camera" name="Camera"><optics><technique_common><perspective><yfov>40</yfov>)"
      R"(<aspect_ratio>1</aspect_ratio><znear>0.1</znear><zfar>100</zfar></perspective></technique_common>)"
      R"(</optics></camera>)";
  // Both cameras go in just before the geometry library and nothing else changes, so the scene
  // must still match in full.
  const std::string text = replaced(fixture("scene.dae"), "<library_geometries>",
                                    "<library_cameras>" + camera + camera + "</library_cameras><library_geometries>");
  // Has to exist before the load, or it would miss the warning.
  const tarven_log_testing::LogCapture log;
  auto set = TarvenMeshLoader::read_buf(text, path);
  ASSERT_TRUE(set) << set.error().message();
  expect_scene(*set, path);
  // The whole captured log is compared, so a second warning would fail the test as well.
  EXPECT_EQ(log.text(), "common_compiler::mesh|warning|" + tarven_utils::text::debug(path.string()) +
                            ": id \"Camera_001-camera\" names more than one element (<camera> and <camera>), outside "
                            "the geometry\n");
}

TEST(Dae, RenderBundlesTakeMaterialsAndTextures) {
  auto set = TarvenMeshLoader::read_buf(fixture("scene.dae"), "/w/scene.dae");
  ASSERT_TRUE(set);
  // The conversion takes the set as an rvalue, so the set is not used after this line.
  auto bundles = std::move(*set).into_render_meshes();
  ASSERT_TRUE(bundles) << bundles.error().message();
  ASSERT_EQ(bundles->size(), 3u);
  EXPECT_EQ((*bundles)[0].second.material->name, "wood");
  EXPECT_EQ((*bundles)[0].second.texture->source, visuals::TextureSource(visuals::TextureFile{"/w/textures/wood.png"}));
  EXPECT_EQ((*bundles)[2].second.material->name, "red");
  EXPECT_FALSE((*bundles)[2].second.texture);
}

// Each case feeds one faulty document and expects its exact message. The cases made from the
// fixture make a small edit and leave the rest as it was, so that the check under test is the one
// that answers. Cases that edit the same spot differ by value: as the count of the position array,
// 13 and 4294967295 are valid numbers but more than the 12 values held, while "12abc" and
// 9223372036854775807 are refused as numbers.
TEST(Dae, BadFilesAreParseErrors) {
  const std::string text = fixture("scene.dae");
  const std::string before_positions = text.substr(0, text.find(R"(count="12">0 0 0)"));
  const std::string positions_line = std::to_string(1 + std::count(before_positions.begin(), before_positions.end(), '\n'));
  // The same count for another piece, at its first occurrence in the unchanged fixture; a piece
  // that is absent would give the last line.
  const auto line_of = [&](const std::string& piece) {
    const std::string before = text.substr(0, text.find(piece));
    return std::to_string(1 + std::count(before.begin(), before.end(), '\n'));
  };
  // The upper bound is 2^32 - 1, the largest unsigned 32-bit value; it passes as a count itself
  // and then fails against the data.
  const std::string not_whole = " is not a whole number in [0, 4294967295]";
  struct Case {
    std::string bytes;
    std::string message;
  };
  // The UTF-32 strings need an explicit length because of their zero bytes. The odd-length case
  // relies on the opposite: its literal ends at the zero, leaving the mark and one byte. Offset 14
  // is the name in the closing tag, after 9 characters of root tag, 3 of inner tag and 2 that open
  // the closing one. The uv accessor with offset 1 needs 1 + 4 * 2 = 9 values. Two lone CRs end
  // two lines, hence positions_line + 2, while a CRLF after the bad value changes nothing. Long
  // values are cut to 40 characters.
  const Case cases[] = {
      {std::string("\xFF\xFE\0\0<", 5) + text, "\"/w/m.dae\": utf-32 is not supported"},
      {std::string("\0\0\xFE\xFF", 4) + text, "\"/w/m.dae\": utf-32 is not supported"},
      {"\xFF\xFE<\0", "\"/w/m.dae\": utf-16 text of odd length"},
      {"<COLLADA>\xC3</COLLADA>", "\"/w/m.dae\": stream did not contain valid UTF-8"},
      {"<COLLADA><a></COLLADA>", "\"/w/m.dae\": XML error at offset 14: Start-end tags mismatch"},
      {"<model/>", "\"/w/m.dae\": root element `model` is not COLLADA"},
      {replaced(text, "1 0 0 1</color>", "1.5 0 0 1</color>"), "Color must be in the range 0.0..=1.0:[1.5, 0.0, 0.0, 1.0]"},
      {replaced(text, R"(<p>0 0 0 1 0 1)",
                R"(<input semantic="TEXCOORD" source="#plate-uv" offset="2" set="1"/><p>0 0 0 1 0 1)"),
       "Mesh `plate` has 12 texture coordinates for 6 vertices in dae file \"/w/m.dae\""},
      // Counts beyond the data would have the importer reserve room for them first.
      {replaced(text, R"(count="12">0 0 0)", R"(count="4294967295">0 0 0)"),
       "\"/w/m.dae\": <float_array id=\"plate-positions-array\"> declares 4294967295 values but holds 12"},
      {replaced(text, R"(count="12">0 0 0)", R"(count="13">0 0 0)"),
       "\"/w/m.dae\": <float_array id=\"plate-positions-array\"> declares 13 values but holds 12"},
      {replaced(text, R"(count="12">0 0 0)", R"(count="-0">0 0 0)"),
       "\"/w/m.dae\": <accessor source=\"#plate-positions-array\"> reads 12 values of an array of 0"},
      {replaced(text, R"(<accessor source="#plate-uv-array" count="4" stride="2">)",
                R"(<accessor source="#plate-uv-array" count="4" stride="2" offset="1">)"),
       "\"/w/m.dae\": <accessor source=\"#plate-uv-array\"> reads 9 values of an array of 8"},
      {replaced(text, R"(<input semantic="VERTEX" source="#marker-vertices")", R"(<input semantic="VERTX" source="#marker-vertices")"),
       "\"/w/m.dae\": <triangles> has no VERTEX input"},
      {replaced(text, R"(source="#marker-vertices" offset="0")", R"(source="#marker-vertices" offset="2147483647")"),
       "\"/w/m.dae\": <triangles> has an input offset past its 1 inputs"},
      // The importer asserts (ending the process) that it read as many primitives as declared.
      {replaced(text, "<p>0 1 2</p>", "<p>0 1 2</p><p>0 1 2</p>"), "\"/w/m.dae\": <triangles> has 2 <p> elements instead of one"},
      {replaced(replaced(text, R"(<triangles material="red-material" count="1">)", R"(<polygons material="red-material" count="2">)"),
                "<p>0 1 2</p>\n        </triangles>", "<p>0 1 2</p>\n        </polygons>"),
       "\"/w/m.dae\": <polygons> declares 2 primitives but has 1 <p> elements"},
      {replaced(text, "<source>wood-surface</source>", "<source>" + std::string(1001, 'w') + "</source>"),
       "\"/w/m.dae\": <source> holds more than 1000 characters of text"},
      {replaced(text, R"(<source id="plate-normals">)", R"(<source id="plate-positions">)"),
       "\"/w/m.dae\": id \"plate-positions\" names more than one element"},
      // The importer would follow the instance forever.
      {replaced(text, R"(<node id="marker-node-2" name="marker-node-2">)",
                R"(<node id="marker-node-2" name="marker-node-2"><instance_node url="#marker-node-2"/>)"),
       "\"/w/m.dae\": <node id=\"marker-node-2\"> instances itself through <instance_node url=\"#marker-node-2\">"},
      {replaced(text, R"(<node id="marker-node" name="marker-node">)",
                R"(<node id="marker-node" name="marker-node"><instance_node url="#holder"/>)"),
       "\"/w/m.dae\": <node id=\"holder\"> instances itself through <instance_node url=\"#holder\">"},
      {replaced(text, "2 0 2 0 0 0 2", "2 0 2 0 -inf 0 2"), "\"/w/m.dae\": <triangles> has an index that is not a number"},
      // The importer would read these as 8 (or 0), 1, 1.5 and 0.
      {replaced(text, R"(count="12">0 0 0)", R"(count="12">0x1p3 0 0)"),
       "\"/w/m.dae\": line " + positions_line + ": <float_array id=\"plate-positions-array\"> value `0x1p3` is not a finite decimal number"},
      {replaced(text, R"(count="12">0 0 0)", "count=\"12\">0 1_000\r\n0"),
       "\"/w/m.dae\": line " + positions_line + ": <float_array id=\"plate-positions-array\"> value `1_000` is not a finite decimal number"},
      {replaced(text, R"(count="12">0 0 0)", "count=\"12\">0\r\r0 1.5abc"),
       "\"/w/m.dae\": line " + std::to_string(std::stoi(positions_line) + 2) + ": <float_array id=\"plate-positions-array\"> value `1.5abc` is not a finite decimal number"},
      {replaced(text, R"(count="12">0 0 0)", "count=\"12\">1" + std::string(400, '0') + " 0 0"),
       "\"/w/m.dae\": line " + positions_line + ": <float_array id=\"plate-positions-array\"> value `1" + std::string(39, '0') + "…` (401 bytes) is not a finite decimal number"},
      {replaced(text, R"(<triangles material="red-material" count="1">)", R"(<triangles material="red-material" count="4">)"),
       "\"/w/m.dae\": <triangles> declares 4 primitives but holds 3 indices"},
      // Integer attributes are whole numbers the importer's unsigned 32 bits hold; it would
      // read these by their leading digits, or as the largest unsigned number.
      {replaced(text, R"(count="12">0 0 0)", R"(count="12abc">0 0 0)"),
       "\"/w/m.dae\": line " + positions_line + ": <float_array id=\"plate-positions-array\"> count `12abc`" + not_whole},
      {replaced(text, R"(count="12">0 0 0)", R"(count="9223372036854775807">0 0 0)"),
       "\"/w/m.dae\": line " + positions_line + ": <float_array id=\"plate-positions-array\"> count `9223372036854775807`" + not_whole},
      {replaced(text, R"(<accessor source="#plate-positions-array" count="4")", R"(<accessor source="#plate-positions-array" count="-1")"),
       "\"/w/m.dae\": line " + line_of("<accessor source=\"#plate-positions-array\"") + ": <accessor source=\"#plate-positions-array\"> count `-1`" + not_whole},
      {replaced(text, R"(count="4" stride="2">)", R"(count="4" stride="1.5">)"),
       "\"/w/m.dae\": line " + line_of("count=\"4\" stride=\"2\">") + ": <accessor source=\"#plate-uv-array\"> stride `1.5`" + not_whole},
      {replaced(text, R"(source="#marker-vertices" offset="0")", "source=\"#marker-vertices\" offset=\"1" + std::string(400, '0') + "\""),
       "\"/w/m.dae\": line " + line_of("source=\"#marker-vertices\" offset") + ": <input source=\"#marker-vertices\"> offset `1" + std::string(39, '0') + "…` (401 bytes)" + not_whole},
      {replaced(text, R"(offset="2" set="0")", R"(offset="2" set="0x1")"),
       "\"/w/m.dae\": line " + line_of("offset=\"2\" set=\"0\"") + ": <input source=\"#plate-uv\"> set `0x1`" + not_whole},
  };
  for (const Case& c : cases) {
    auto set = TarvenMeshLoader::read_buf(c.bytes, "/w/m.dae");
    // Ends the test at the first document that loads, since the lines below read an error that
    // would not be there.
    ASSERT_FALSE(set) << c.message;
    // Holds for the colour case too, whose message comes without the file name.
    EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
    EXPECT_EQ(set.error().message(), c.message);
  }
}

TEST(Dae, NodeInstancingAnotherNodeLoads) {
  // Unlike in the cases refused above, the holder does not lead back to the node that instances
  // it, so the instancing ends.
  const std::string text = replaced(fixture("scene.dae"), R"(<node id="plate-node" name="plate-node">)",
                                    R"(<node id="plate-node" name="plate-node"><instance_node url="#holder"/>)");
  auto set = TarvenMeshLoader::read_buf(text, "/w/m.dae");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_GT(set->meshes.size(), 3u);  // the holder's two markers once more
}

TEST(Dae, ImporterCrashIsAParseError) {
  // Positions read from an array of names, which holds no numbers, have it read from an
  // empty list of values; it runs in a child process, so the crash is the child's alone.
  const std::string text = replaced(fixture("scene.dae"),
                                    R"(<float_array id="plate-positions-array" count="12">0 0 0 2 0 0 2 1 0 0 1 0</float_array>)",
                                    R"(<Name_array id="plate-positions-array" count="12">a b c d e f g h i j k l</Name_array>)");
  // The id and the count stay as they were, so the accessor still finds an element under that id;
  // only the kind of element and its content change.
  auto set = TarvenMeshLoader::read_buf(text, "/w/m.dae");
  ASSERT_FALSE(set);
  EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
  // Only the start is compared; the wording after it is left open.
  EXPECT_TRUE(set.error().message().starts_with("\"/w/m.dae\": COLLADA importer ")) << set.error().message();
  // The reader is whole afterwards.
  EXPECT_TRUE(TarvenMeshLoader::read_buf(fixture("scene.dae"), "/w/m.dae"));
}

TEST(Dae, ImporterFailureNamesTheFile) {
  // Well-formed and with the right root element, so it gets past the check that refuses a "model"
  // root, but it holds no scene. Only the file name at the start of the message is compared.
  auto set = TarvenMeshLoader::read_buf("<COLLADA/>", "/w/m.dae");
  ASSERT_FALSE(set);
  EXPECT_TRUE(std::holds_alternative<LoadError::Parse>(set.error().value));
  EXPECT_TRUE(set.error().message().starts_with("\"/w/m.dae\": ")) << set.error().message();
}

}  // namespace
