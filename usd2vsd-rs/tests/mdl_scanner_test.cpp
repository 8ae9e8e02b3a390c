// The MDL scanner on snippets of MDL source: which base call it finds and what it reads
// from the call's arguments.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_stage.hpp"
#include "usd2vsd_rs/mdl/mdl.hpp"

namespace usd2vsd_rs {
namespace {

namespace fs = std::filesystem;
using mdl::MdlMaterial;
using mdl::TextureNotSeen;
using mdl::TextureWithoutFile;
using velkora_usd_scene::UsdShader;

// The source file is given by its full path, which is also the base for relative texture paths
// inside it. With no sub-identifier the scanner is not told which definition to look for.
UsdShader shader_with_source(const fs::path& file, std::optional<std::string> sub_identifier) {
  UsdShader shader;
  shader.path = "/Looks/M/Shader";
  shader.mdl_source_asset = velkora_usd_scene::UsdAssetPath{file.filename().string(), file.string(), file.string()};
  shader.mdl_sub_identifier = std::move(sub_identifier);
  return shader;
}

// The texture file is created first because one case needs it to exist. Another names a file that
// does not, and its joined path is still reported: checking for the file is left to the caller.
TEST(MdlScanner, ReadsTheDiffuseTextureAndColourOfKnownBaseCalls) {
  testing::TempFolder folder;
  const fs::path red = folder.write("tex/red.png", "png");
  const struct {
    const char* name;
    std::string source;
    // With a name, the scan looks for text that begins a definition of that name, so "Red" also
    // finds RedDark. Without one, it starts at the first '='.
    std::optional<std::string> sub_identifier;
    // Two kinds of empty result are kept apart. An absent material means that no known base call
    // was found, as with unbalanced or wrapping parentheses; an empty MdlMaterial means that a
    // call was found but none of its arguments could be used. Within a material, a texture
    // argument without a file also differs from one that was never seen.
    std::optional<MdlMaterial> expected;
  } cases[] = {
      {"OmniPBR with texture and colour",
       "mdl 1.4;\nexport material Red(*) = OmniPBR(\n  diffuse_color_constant: color(0.8, 0.1, 0.1),\n"
       "  diffuse_texture: texture_2d(\"tex/red.png\", ::tex::gamma_srgb)\n);\n",
       "Red", MdlMaterial{red, std::array<float, 3>{0.8f, 0.1f, 0.1f}}},
      {"sub-identifier is a plain prefix search",
       "export material RedDark(*) = OmniPBR(diffuse_color_constant: float3(0.2, 0.1, 0.1));",
       "Red", MdlMaterial{TextureNotSeen{}, std::array<float, 3>{0.2f, 0.1f, 0.1f}}},
      {"no definition of that name", "export material Blue(*) = OmniPBR();", "Red", std::nullopt},
      {"without sub-identifier the first '=' counts", "material = OmniPBR(diffuse_color_constant: color(1, 1, 1))",
       std::nullopt, MdlMaterial{TextureNotSeen{}, std::array<float, 3>{1, 1, 1}}},
      {"a texture without file", "m = OmniPBR(diffuse_texture: texture_2d())", std::nullopt,
       MdlMaterial{TextureWithoutFile{}, std::nullopt}},
      {"a missing texture keeps the joined path",
       "m = OmniPBR(diffuse_texture: texture_2d(\"tex/none.png\"))", std::nullopt,
       MdlMaterial{folder.path() / "tex/none.png", std::nullopt}},
      {"two colour components are no colour", "m = OmniPBR(diffuse_color_constant: color(0.5, 0.5))", std::nullopt,
       MdlMaterial{TextureNotSeen{}, std::nullopt}},
      {"an unreadable number is no colour", "m = OmniPBR(diffuse_color_constant: color(0.5f, 0.5, 0.5))",
       std::nullopt, MdlMaterial{TextureNotSeen{}, std::nullopt}},
      {"a later colour argument wins",
       "m = OmniPBR(diffuse_color_constant: color(1, 0, 0), diffuse_color_constant: color(0, 1, 0);;)",
       std::nullopt, MdlMaterial{TextureNotSeen{}, std::array<float, 3>{0, 1, 0}}},
      {"glass takes glass_color and never a texture",
       "m = OmniGlass(glass_color: color(0.1, 0.2, 0.3), diffuse_texture: texture_2d(\"tex/red.png\"))",
       std::nullopt, MdlMaterial{TextureNotSeen{}, std::array<float, 3>{0.1f, 0.2f, 0.3f}}},
      {"GlassWithVolume is glass too", "m = GlassWithVolume(diffuse_color_constant: color(1, 1, 1))", std::nullopt,
       MdlMaterial{}},
      {"a line comment in the arguments has no effect",
       "m = OmniPBR(\n  // diffuse_color_constant: color(1, 0, 0),\n  diffuse_color_constant: color(0, 0, 1)\n)",
       std::nullopt, MdlMaterial{TextureNotSeen{}, std::array<float, 3>{0, 0, 1}}},
      {"a block comment leaves a space", "m = OmniPBR(/* diffuse_color_constant: color(1, 0, 0), */)", std::nullopt,
       MdlMaterial{}},
      {"comment markers inside strings are kept",
       "m = OmniPBR(diffuse_texture: texture_2d(\"tex//red.png\"))", std::nullopt,
       MdlMaterial{red, std::nullopt}},
      {"a parenthesised expression is no call", "m = (OmniPBR(diffuse_color_constant: color(1, 1, 1)))",
       std::nullopt, std::nullopt},
      {"unknown calls are skipped",
       "m = let { float x = f(1); } in OmniPBR(diffuse_color_constant: color(0.25, 0.5, 0.75))", std::nullopt,
       MdlMaterial{TextureNotSeen{}, std::array<float, 3>{0.25f, 0.5f, 0.75f}}},
      {"unbalanced parentheses", "m = OmniPBR(diffuse_color_constant: color(1, 1, 1)", std::nullopt, std::nullopt},
      {"no '='", "OmniPBR(diffuse_color_constant: color(1, 1, 1))", std::nullopt, std::nullopt},
      {"names must be identifiers", "m = OmniPBR(diffuse-texture: texture_2d(\"tex/red.png\"), : color(1, 1, 1))",
       std::nullopt, MdlMaterial{}},
      {"commas inside brackets and strings do not split",
       "m = OmniPBR(a: f(1, [2, 3]), b: \"x, y\", diffuse_color_constant: color(1, 0.5, 0))", std::nullopt,
       MdlMaterial{TextureNotSeen{}, std::array<float, 3>{1, 0.5f, 0}}},
  };
  for (const auto& c : cases) {
    // Every case writes the same file name in the same folder, so tex/red.png resolves alike for
    // all of them, and each source has to be scanned before the next one replaces it.
    const fs::path file = folder.write("material.mdl", c.source);
    auto material = mdl::material_for_shader(shader_with_source(file, c.sub_identifier));
    // The result has two layers: the outer one reports a failure to read the file, the inner
    // optional whether a material was found. Here even malformed MDL must succeed on the outer
    // layer.
    ASSERT_TRUE(material) << c.name << ": " << material.error().message();
    EXPECT_EQ(*material, c.expected) << c.name;
  }
}

TEST(MdlScanner, MissingSourcesGiveNothingAndUnreadableOnesFail) {
  testing::TempFolder folder;
  UsdShader no_source;
  // Having no source, or a source path where nothing exists, is an ordinary empty result and not
  // an error. Only something that exists but cannot be used as text fails.
  EXPECT_EQ(mdl::material_for_shader(no_source).value(), std::nullopt);
  EXPECT_EQ(mdl::material_for_shader(shader_with_source(folder.path() / "none.mdl", "M")).value(), std::nullopt);

  // Opening a pipe for reading waits until some process opens it for writing. The scanner
  // therefore has to check the file type before it opens the path; otherwise this test would hang.
  const fs::path fifo = folder.path() / "pipe.mdl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto from_fifo = mdl::material_for_shader(shader_with_source(fifo, "M"));
  ASSERT_FALSE(from_fifo);
  EXPECT_EQ(from_fifo.error().message(), "MDL source " + fifo.string() + " is not a regular file");
  auto from_folder = mdl::material_for_shader(shader_with_source(folder.path(), "M"));
  ASSERT_FALSE(from_folder);
  EXPECT_EQ(from_folder.error().message(), "MDL source " + folder.path().string() + " is not a regular file");

  // The byte 0xff never occurs in valid UTF-8. The closing parenthesis is not a hex digit, so it
  // ends the escape and stays a character of its own.
  const fs::path binary = folder.write("bad.mdl", "m = OmniPBR(\xff)");
  auto from_binary = mdl::material_for_shader(shader_with_source(binary, std::nullopt));
  ASSERT_FALSE(from_binary);
  EXPECT_EQ(from_binary.error().message(), "MDL source " + binary.string() + " is not valid UTF-8");
}

TEST(MdlScanner, TextHelpers) {
  // Spaces around the name and outside the parentheses are ignored, while those inside are kept
  // for the caller to trim.
  EXPECT_EQ(mdl::function_inner("  color ( 1, 2, 3 ) ", "color"), " 1, 2, 3 ");
  // The inner text runs to the parenthesis that matches the opening one, so the one closing f(1)
  // does not end it.
  EXPECT_EQ(mdl::function_inner("color(f(1), 2)", "color"), "f(1), 2");
  // The name must be followed by the opening parenthesis, with at most spaces between, so a longer
  // word that begins with it does not match.
  EXPECT_EQ(mdl::function_inner("colorful(1)", "color"), std::nullopt);
  EXPECT_EQ(mdl::function_inner("color 1", "color"), std::nullopt);
  EXPECT_EQ(mdl::function_inner("color(1", "color"), std::nullopt);
  EXPECT_EQ(mdl::split_arguments(""), std::vector<std::string_view>{});
  // Empty text has no arguments, but a trailing comma does add an empty last one.
  EXPECT_EQ(mdl::split_arguments("a,"), (std::vector<std::string_view>{"a", ""}));
  EXPECT_EQ(mdl::strip_comments("a // b\nc /* d */e \"/*\" f/g"), "a \nc  e \"/*\" f/g");
  // The offset 1 starts the search just after the '='. The flag is true for a glass call, and the
  // second value is the text of its arguments.
  EXPECT_EQ(mdl::base_call_args_after("= OmniGlass(x)", 1), (std::pair<bool, std::string>{true, "x"}));
}

}  // namespace
}  // namespace usd2vsd_rs
