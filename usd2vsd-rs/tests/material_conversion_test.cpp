// Render materials, textures and the graph's material maps made from material records.

#include <gtest/gtest.h>

#include "support/temp_stage.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "usd2vsd_rs/material/build_materials.hpp"

namespace usd2vsd_rs {
namespace {

namespace fs = std::filesystem;
namespace visuals = velkora_scene_descriptor::visuals;
using tarven_log_testing::LogCapture;
using velkora_usd_scene::UsdAssetPath;
using velkora_usd_scene::UsdMaterial;
using velkora_usd_scene::UsdShader;

// The id is what lets such a shader become a render material without any MDL source. Colour and
// texture stay absent until a test sets them.
UsdShader preview_shader(std::string path) {
  UsdShader shader;
  shader.path = std::move(path);
  shader.id = "UsdPreviewSurface";
  return shader;
}

// Passing no shader gives a material with nothing to render from, which is valid input and must
// not fail the build.
UsdMaterial material_with(std::string path, std::optional<UsdShader> shader) {
  UsdMaterial material;
  material.path = std::move(path);
  material.surface_shader = std::move(shader);
  return material;
}

// Only the first field can differ from the file's real path. That lets a test tell a name taken
// from the authored text from one taken from the file on disk.
UsdAssetPath local_asset(const fs::path& file, std::string authored) {
  return UsdAssetPath{std::move(authored), file.string(), file.string()};
}

visuals::Color rgba(float r, float g, float b) { return visuals::Color{{r, g, b, 1.0f}}; }

TEST(MaterialConversion, ShadersBecomeRenderMaterialsKeyedByTheirPath) {
  UsdMaterial unnamed = material_with("/Looks/Unnamed", UsdShader{.path = "/Looks/Unnamed/S"});
  unnamed.physics = velkora_usd_scene::UsdPhysicsMaterial{};
  UsdShader clamped = preview_shader("/Looks/Shared/S");
  // Each component is clamped to the range 0 to 1 by itself, so (1.2, -0.5, 0.25) becomes (1, 0,
  // 0.25).
  clamped.diffuse_color = std::array<double, 3>{1.2, -0.5, 0.25};
  UsdShader not_a_number = preview_shader("/Looks/NaN/S");
  // One NaN discards the whole colour: the result is the same grey as for a shader without a
  // colour, and the two valid components of 0.2 are not kept.
  not_a_number.diffuse_color = std::array<double, 3>{0.2, std::nan(""), 0.2};
  graph::SceneGraph graph;
  ASSERT_TRUE(material::build_materials({material_with("/Looks/B", clamped), unnamed,
                                         material_with("/Looks/A", clamped), material_with("/Looks/Grey",
                                                                                           preview_shader("/Looks/Grey/S")),
                                         material_with("/Looks/NaN", not_a_number), material_with("/Looks/None", {})},
                                        graph));
  // No info:id and no sub-identifier: no render material, but the physics material stays.
  EXPECT_FALSE(graph.material_keys.contains("/Looks/Unnamed"));
  EXPECT_TRUE(graph.physics_materials.contains("/Looks/Unnamed"));
  EXPECT_EQ(graph.material_keys.at("/Looks/A"), ".#/Looks/Shared/S");
  EXPECT_EQ(graph.material_keys.at("/Looks/B"), ".#/Looks/Shared/S");
  // Six materials give three entries: A and B share one shader path and so one entry, Grey and NaN
  // have one each, and the other two have none.
  ASSERT_EQ(graph.assets.materials.size(), 3u);
  const visuals::Material& shared = graph.assets.materials.at(".#/Looks/Shared/S");
  EXPECT_EQ(shared.name, ".#/Looks/Shared/S");
  EXPECT_EQ(shared.color, rgba(1.0f, 0.0f, 0.25f));
  EXPECT_EQ(shared.texture_name, std::nullopt);
  EXPECT_EQ(graph.assets.materials.at(".#/Looks/Grey/S").color, rgba(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(graph.assets.materials.at(".#/Looks/NaN/S").color, rgba(0.5f, 0.5f, 0.5f));
}

// Three shaders cover the choice of source: one with only an MDL file, one with both sources, and
// one whose texture file does not exist.
TEST(MaterialConversion, TexturesComeFromTheShaderBeforeTheMdlFile) {
  testing::TempFolder folder;
  const fs::path wood = folder.write("textures/wood.png", "png");
  const fs::path red = folder.write("tex/red.png", "png");
  // Both colour ends are out of range here, so clamping is checked for MDL colours too. The
  // texture path is relative to the folder that holds the MDL file.
  const fs::path mdl = folder.write("red.mdl",
                                    "export material Red(*) = OmniPBR(diffuse_color_constant: color(1.5, -0.2, 0.3),\n"
                                    "    diffuse_texture: texture_2d(\"tex/red.png\"));\n");
  UsdShader from_mdl{.path = "/L/Mdl/S"};
  from_mdl.mdl_source_asset = local_asset(mdl, "./red.mdl");
  from_mdl.mdl_sub_identifier = "Red";
  // Copied so that the MDL source stays in place. The colour and texture set below must then win
  // over values that really are available, not merely fill gaps.
  UsdShader both = from_mdl;
  both.path = "/L/Both/S";
  both.diffuse_texture = local_asset(wood, "./textures/wood.png");
  both.diffuse_color = std::array<double, 3>{0, 1, 0};
  UsdShader missing = preview_shader("/L/Missing/S");
  missing.diffuse_texture = local_asset(folder.path() / "gone.png", "gone.png");

  graph::SceneGraph graph;
  // Has to exist before the build starts, since it collects what is logged from then on.
  LogCapture log;
  ASSERT_TRUE(material::build_materials(
      {material_with("/L/Mdl", from_mdl), material_with("/L/Both", both), material_with("/L/Missing", missing)}, graph));
  // Compares the entire log, so the missing texture must give exactly one warning and the other
  // two materials none. The build still succeeds.
  EXPECT_EQ(log.text(), "usd2vsd_rs::material|warning|Missing local USD texture asset gone.png\n");

  const visuals::Material& mdl_material = graph.assets.materials.at(".#/L/Mdl/S");
  EXPECT_EQ(mdl_material.color, rgba(1.0f, 0.0f, 0.3f));
  // A texture found through MDL is named by its full path, while one from the shader keeps its
  // authored text. The same string is the key in the texture map.
  EXPECT_EQ(mdl_material.texture_name, red.string());
  const visuals::Material& both_material = graph.assets.materials.at(".#/L/Both/S");
  EXPECT_EQ(both_material.color, rgba(0, 1, 0));
  EXPECT_EQ(both_material.texture_name, "./textures/wood.png");
  EXPECT_EQ(graph.assets.materials.at(".#/L/Missing/S").texture_name, std::nullopt);

  // Wood and red only: the missing file leaves no texture entry, just as its material has no
  // texture name.
  ASSERT_EQ(graph.assets.textures.size(), 2u);
  const visuals::Texture& texture = graph.assets.textures.at("./textures/wood.png");
  EXPECT_EQ(texture, material::build_file_texture("./textures/wood.png", fs::canonical(wood)).second);
  EXPECT_EQ(texture.name, "./textures/wood.png");
  // The name keeps the authored relative text, but the source holds the canonical path, so the
  // file can be found from any working directory.
  EXPECT_EQ(texture.source, visuals::TextureSource(visuals::TextureFile{fs::canonical(wood)}));
  EXPECT_EQ(texture.type_, visuals::TextureType::D2);
  EXPECT_EQ(texture.color_space, visuals::ColorSpace::Srgb);
  EXPECT_FALSE(texture.gen_mipmaps);
  EXPECT_EQ(texture.grid_size, std::nullopt);
  EXPECT_EQ(graph.assets.textures.at(red.string()).source, visuals::TextureSource(visuals::TextureFile{red}));
}

TEST(MaterialConversion, AnMdlSourceThatIsNoRegularFileEndsTheConversion) {
  testing::TempFolder folder;
  UsdShader shader{.path = "/L/M/S"};
  // The folder stands in for the MDL file. It exists but cannot be read as text, which is an
  // error, unlike a texture that is merely missing. The error is returned and nothing is logged.
  shader.mdl_source_asset = local_asset(folder.path(), ".");
  shader.mdl_sub_identifier = "M";
  graph::SceneGraph graph;
  LogCapture log;
  auto built = material::build_materials({material_with("/L/M", shader)}, graph);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message(), "MDL source " + folder.path().string() + " is not a regular file");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace usd2vsd_rs
