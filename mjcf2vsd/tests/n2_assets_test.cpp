/*
 * Checks how MJCF assets become descriptor assets: first single meshes and materials, then whole
 * asset sections together with the models they attach. Nested models are not read from disk; a
 * fake compiler passed to the section-level compile returns a small World and records the path it
 * was asked for. The tests can thus check both how a file name is resolved against the source path
 * and how the nested model's own paths are rewritten.
 */
#include "mjcf2vsd/compile/assets.hpp"

#include <gtest/gtest.h>

#include "common_compiler/include_checker.hpp"
#include "common_compiler/load.hpp"
#include <tarven_log_testing/log_capture.hpp>

// Records are written with designated initializers naming only the attributes a case sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace n2_assets_test {

namespace {

using tarven_log_testing::LogCapture;

namespace model = mjcf_parser::model;
namespace vsd = velkora_scene_descriptor;
namespace visuals = velkora_scene_descriptor::visuals;
namespace mesh = velkora_scene_descriptor::mesh;
using mjcf2vsd::compile::assets::compile;
using mjcf2vsd::compile::body::attach::ModelFileCompiler;
using mjcf2vsd::context::CompileOptions;
using mjcf2vsd::context::WorldContext;

// The context is built from the members above it, so they must stay declared first. The source
// path makes /models/scene the directory that relative file names start from.
struct AssetCompile : ::testing::Test {
  CompileOptions options;
  common_compiler::MockAsyncLoader loader;
  common_compiler::CycleIncludeChecker checker;
  std::optional<std::filesystem::path> source = std::filesystem::path("/models/scene/main.xml");
  WorldContext context{options, loader, checker, source};
  std::vector<std::filesystem::path> compiled_paths;

  /// A nested model named "arm" holding one mesh read from "parts/link.obj".
  ModelFileCompiler fake_compiler() {
    // The returned function captures the fixture, so it must not be used after the fixture is
    // gone. The path is recorded before the name is examined, which means a failing model leaves
    // an entry as well.
    return [this](const std::filesystem::path& path, const WorldContext&) -> mjcf2vsd::common::Result<vsd::World> {
      compiled_paths.push_back(path);
      if (path.filename() == "broken.xml") {
        return std::unexpected(mjcf2vsd::common::compile_error("broken model"));
      }
      vsd::World world;
      world.name = "arm";
      // Reports a refused insert without leaving the function; the ASSERT macros return void and
      // cannot be used in a function that returns a Result.
      if (!world.assets.add_mesh("link", mesh::MeshAsset{mesh::MeshPath{"parts/link.obj", {}}, {}, {}})) {
        ADD_FAILURE();
      }
      return world;
    };
  }
};

TEST_F(AssetCompile, Meshes) {
  // Attributes that were not written stay absent in the transform instead of turning into a zero
  // position or an identity rotation.
  const auto by_file = compile(model::Mesh{.file = "a/b.stl", .scale = std::array<float, 3>{2, 2, 2}});
  ASSERT_TRUE(by_file.has_value());
  EXPECT_EQ(std::get<mesh::MeshPath>(by_file->source).path, "a/b.stl");
  EXPECT_EQ(by_file->transform.scale, Eigen::Vector3f(2, 2, 2));
  EXPECT_EQ(by_file->transform.position, std::nullopt);
  EXPECT_EQ(by_file->transform.rotation.has_value(), false);
  EXPECT_EQ(by_file->collision_cooking, mesh::MeshCollisionCookPolicy::Default);

  // The quaternion is given with w first and is normalised, so {2, 0, 0, 0} becomes the identity.
  // Eigen's coeffs() lists x, y, z, w, which is why the 1 is expected last.
  const auto turned = compile(model::Mesh{.file = "m.obj", .refpos = std::array<float, 3>{1, 2, 3},
                                          .refquat = std::array<float, 4>{2, 0, 0, 0}, .acd = true});
  ASSERT_TRUE(turned.has_value());
  EXPECT_EQ(turned->transform.rotation->coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(turned->transform.position, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(turned->collision_cooking, mesh::MeshCollisionCookPolicy::ConvexDecomposition);

  // Without a file the vertex text is used: six numbers make two points. Streams that were not
  // given stay absent instead of becoming empty lists, and the buffer takes over the mesh name.
  const auto inline_mesh = compile(model::Mesh{.name = "tri", .vertex = "0 0 0  1 0 0"});
  ASSERT_TRUE(inline_mesh.has_value());
  const auto& data = std::get<mesh::MeshBuffer>(inline_mesh->source).data;
  EXPECT_EQ(data.vertices, (std::vector<Eigen::Vector3f>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(data.triangles, std::nullopt);
  EXPECT_EQ(data.texcoord, std::nullopt);
  EXPECT_EQ(data.normal, std::nullopt);
  EXPECT_EQ(data.tangents, std::nullopt);
  EXPECT_EQ(data.name, "tri");

  // The flat lists are grouped by kind: nine numbers give three normals, six give three texture
  // coordinates in pairs, and three face indices give one triangle.
  const auto full = compile(model::Mesh{.name = "f", .vertex = "0 0 0 1 0 0 0 1 0", .texcoord = "0 0 1 0 0 1",
                                        .normal = "0 0 1 0 0 1 0 0 1", .face = "0 1 2"});
  const auto& full_data = std::get<mesh::MeshBuffer>(full->source).data;
  ASSERT_TRUE(full_data.triangles.has_value());
  EXPECT_EQ((*full_data.triangles)[0], mesh::binary_mesh_deser::Vec3u(0, 1, 2));
  EXPECT_EQ(full_data.texcoord->size(), 3u);
  EXPECT_EQ(full_data.normal->size(), 3u);

  struct Failure {
    model::Mesh mesh;
    std::string message;
  };
  // The info text is appended to the message after a space. The first case has none, so its
  // message ends without a position.
  const Failure failures[] = {
      {model::Mesh{.name = "e"}, "mesh should have vertices or file"},
      {model::Mesh{.file = "m.obj", .refquat = std::array<float, 4>{0, 0, 0, 0}, .info = "at line: 2"},
       "refquat must not have zero length at line: 2"},
  };
  for (const auto& f : failures) {
    const auto out = compile(f.mesh);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(), f.message);
  }
}

TEST_F(AssetCompile, Materials) {
  // Only the name is set, so the values below are the defaults: opaque white with black emission
  // of intensity 0.
  const auto plain = compile(model::Material{.name = "m"});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->color, (visuals::Color{{1, 1, 1, 1}}));
  EXPECT_EQ(plain->emissive, (visuals::Color{{0, 0, 0, 0}}));
  EXPECT_EQ(plain->emissive_intensity, 0.0f);
  EXPECT_EQ(plain->metallic, 0.0f);
  EXPECT_EQ(plain->roughness, 0.0f);
  EXPECT_EQ(plain->alpha_mode, (visuals::AlphaMode{visuals::AlphaOpaque{}}));
  EXPECT_TRUE(plain->cast_shadow);
  EXPECT_EQ(plain->detail_repeat, (std::array<float, 2>{1, 1}));
  EXPECT_EQ(plain->detail_strength, 1.0f);

  // An alpha of 0.5 selects blending, while the case with alpha 1 further down stays opaque. A
  // layer of unknown role is treated as colour. The first two detail values are the repeat and the
  // third is the strength; the 9 shows up in none of the checked fields.
  const auto blended = compile(model::Material{
      .name = "b", .rgba = std::array<float, 4>{1, 0, 0, 0.5f}, .layers = {{"t", model::MaterialRole::Unknown},
                                                                             {"n", model::MaterialRole::Normal}},
      .detail_para = std::array<float, 4>{2, 3, 0.5f, 9}});
  ASSERT_TRUE(blended.has_value());
  EXPECT_EQ(blended->alpha_mode, (visuals::AlphaMode{visuals::AlphaBlend{}}));
  EXPECT_EQ(blended->layers, (std::vector<visuals::Layer>{{"t", visuals::MaterialRole::Rgb},
                                                          {"n", visuals::MaterialRole::Normal}}));
  EXPECT_EQ(blended->detail_repeat, (std::array<float, 2>{2, 3}));
  EXPECT_EQ(blended->detail_strength, 0.5f);
  EXPECT_EQ(compile(model::Material{.name = "o", .rgba = std::array<float, 4>{1, 0, 0, 1}})->alpha_mode,
            (visuals::AlphaMode{visuals::AlphaOpaque{}}));

  // The emission is range checked like a colour: its first component, 2, lies above 1. The message
  // shows all four components and then the position.
  const auto bad = compile(model::Material{.name = "x", .emission = std::array<float, 4>{2, 0, 0, 0}, .info = "at line: 8"});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "Color must be in the range 0.0..=1.0:[2.0, 0.0, 0.0, 0.0] at line: 8");
}

TEST_F(AssetCompile, SectionsSkyboxAndModels) {
  // Has to exist before compile runs, since the warning about the cube texture is checked at the
  // end.
  LogCapture log;
  // The two sections are compiled in one call, so the results must contain the assets of both.
  model::Asset first, second;
  first.textures = {model::Texture{.name = "sky1", .builtin = model::Builtin::Flat, .type_ = model::TextureType::Skybox},
                    model::Texture{.name = "cube"}};
  second.textures = {model::Texture{.name = "sky2", .builtin = model::Builtin::Flat, .type_ = model::TextureType::Skybox}};
  first.meshes = {model::Mesh{.file = "dir/body.stl"}};
  second.hfields = {model::HField{.file = "h.png", .size = {1, 1, 1, 0}}};
  second.gaussian_clouds = {model::GaussianCloud{.name = "g", .file = "g.ply"}};
  second.materials = {model::Material{.name = "m"}};
  second.models = {model::Model{.file = "../robots/arm.xml"}, model::Model{.name = "named", .file = "arm.xml"}};
  const auto out = compile({first, second}, context, fake_compiler());
  ASSERT_TRUE(out.has_value()) << out.error().message();
  const auto& [specs, models] = *out;
  // Each section declares a skybox and the later one wins, yet both remain ordinary textures. The
  // texture without a type counts as a cube map and is left out with a warning, so two of three
  // are kept.
  EXPECT_EQ(specs.skybox, "sky2");
  EXPECT_EQ(specs.textures.size(), 2u);
  // Assets without a name are stored under the file name without directory and extension:
  // dir/body.stl becomes body and h.png becomes h.
  EXPECT_TRUE(specs.meshes.contains("body"));
  EXPECT_TRUE(specs.hfields.contains("h"));
  EXPECT_EQ(specs.gaussian_clouds.at("g").source.path, "g.ply");
  EXPECT_TRUE(specs.materials.contains("m"));
  // The paths are joined with /models/scene and normalised, so ../robots/arm.xml arrives as
  // /models/robots/arm.xml.
  EXPECT_EQ(compiled_paths, (std::vector<std::filesystem::path>{"/models/robots/arm.xml", "/models/scene/arm.xml"}));
  ASSERT_EQ(models.size(), 2u);
  // The nested model's relative mesh path now starts from the attaching file's directory.
  EXPECT_EQ(std::get<mesh::MeshPath>(models.at("arm").assets.meshes.at("link").source).path,
            "../robots/parts/link.obj");
  // This model file lies in the same directory as the attaching one, so there is no prefix to add.
  // The explicit name keeps it apart from the first model, although the fake compiler calls both
  // worlds arm.
  EXPECT_EQ(std::get<mesh::MeshPath>(models.at("named").assets.meshes.at("link").source).path, "parts/link.obj");
  EXPECT_EQ(log.text(), "mjcf2vsd::common|warning|Cube texture is not supported yet\n");

  // An error from the nested compile ends the whole call and is passed on with its message
  // unchanged.
  model::Asset failing;
  failing.models = {model::Model{.file = "sub/broken.xml"}};
  const auto failed = compile({failing}, context, fake_compiler());
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "broken model");
}

}  // namespace

}  // namespace n2_assets_test

#pragma GCC diagnostic pop
