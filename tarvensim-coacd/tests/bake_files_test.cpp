/*
 * Tests the text writers, the persister and the collection of mesh files. The writer tests compare
 * whole outputs with literals, so a change in spacing, order or number format shows up. The
 * persister tests then take those writers as the reference for content and concentrate on paths,
 * reported names and errors. Tests that need files each work in their own TempFolder.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bake_test_support.hpp"
#include "tarvensim_coacd/bake/collect.hpp"
#include "tarvensim_coacd/bake/persister.hpp"

namespace tarvensim_coacd::bake {
namespace {

// A right triangle with legs 1 and 0.5 in the plane z = 0, counter-clockwise seen from above. Only
// x shifts, so parts can be told apart by their coordinates.
ConvexMeshPart triangle_part(double x) { return {{{x, 0, 0}, {x + 1, 0, 0}, {x, 0.5, 0}}, {{0, 1, 2}}}; }

// The last member is the report index, which neither the writers nor persist_file_parts read, so 0
// will do.
PendingMeshOutput pending(std::string name, std::vector<ConvexMeshPart> parts) {
  PendingMeshOutput mesh{std::move(name), {}, 0};
  mesh.result.parts = std::move(parts);
  return mesh;
}

// Three parts of 3 vertices give the faces 1 2 3, 4 5 6 and 7 8 9. The third part belongs to
// another mesh, which shows that the vertex count runs on across meshes while the part number
// starts again.
TEST(PartsObjText, NamesPartsAndCountsIndicesOverTheFile) {
  const std::vector<PendingMeshOutput> meshes{pending("a", {triangle_part(0), triangle_part(2)}),
                                              pending("b", {triangle_part(-4)})};
  EXPECT_EQ(parts_obj_text(meshes),
            "o a_convex\ng a_convex\nv 0 0 0\nv 1 0 0\nv 0 0.5 0\nf 1 2 3\n"
            "o a_convex_1\ng a_convex_1\nv 2 0 0\nv 3 0 0\nv 2 0.5 0\nf 4 5 6\n"
            "o b_convex\ng b_convex\nv -4 0 0\nv -3 0 0\nv -4 0.5 0\nf 7 8 9\n");
}

// The raw cross product is 0 0 0.5, so the expected 0 0 1 also proves that the normal is scaled to
// length 1.
TEST(PartsStlText, WritesFacetsWithUnitNormals) {
  const std::vector<PendingMeshOutput> meshes{pending("m", {triangle_part(0)})};
  EXPECT_EQ(parts_stl_text(meshes),
            "solid m_convex\n"
            "  facet normal 0 0 1\n"
            "    outer loop\n"
            "      vertex 0 0 0\n"
            "      vertex 1 0 0\n"
            "      vertex 0 0.5 0\n"
            "    endloop\n"
            "  endfacet\n"
            "endsolid m_convex\n");
}

// Covers triangles without a usable normal, which must print 0 0 0 and never NaN, together with
// the way extreme coordinates are written.
TEST(PartsStlText, NumbersAndDegenerateNormals) {
  const double inf = std::numeric_limits<double>::infinity();
  // The expected form is a 1 followed by 200 zeros: the shortest digits padded out, not the exact
  // binary value of the double.
  const std::string e200 = "1" + std::string(200, '0');
  const struct {
    ConvexMeshPart part;
    std::string facet;
  } cases[] = {
      // Three equal vertices: no normal.
      {{{{1, 2, 3}}, {{0, 0, 0}}},
       "  facet normal 0 0 0\n    outer loop\n      vertex 1 2 3\n      vertex 1 2 3\n      vertex 1 2 3\n"},
      // Small, large and signed-zero coordinates in positional form.
      {{{{1e-7, 1e21, -0.0}, {1e-7, 1e21, -0.0}, {1e-7, 1e21, -0.0}}, {{0, 1, 2}}},
       "  facet normal 0 0 0\n    outer loop\n"
       "      vertex 0.0000001 1000000000000000000000 -0\n"
       "      vertex 0.0000001 1000000000000000000000 -0\n"
       "      vertex 0.0000001 1000000000000000000000 -0\n"},
      // A cross product too long to measure: no normal; non-finite coordinates as NaN/inf.
      {{{{0, 0, 0}, {1e200, 0, 0}, {0, 1e200, 0}}, {{0, 1, 2}}},
       "  facet normal 0 0 0\n    outer loop\n      vertex 0 0 0\n      vertex " + e200 + " 0 0\n      vertex 0 " + e200 +
           " 0\n"},
      {{{{0, 0, 0}, {inf, 0, 0}, {0, std::nan(""), -inf}}, {{0, 1, 2}}},
       "  facet normal 0 0 0\n    outer loop\n      vertex 0 0 0\n      vertex inf 0 0\n      vertex 0 NaN -inf\n"},
  };
  // The solid lines and the facet's closing lines are the same for every case, so the table holds
  // only what differs.
  for (const auto& c : cases) {
    const std::vector<PendingMeshOutput> meshes{pending("d", {c.part})};
    EXPECT_EQ(parts_stl_text(meshes),
              "solid d_convex\n" + c.facet + "    endloop\n  endfacet\nendsolid d_convex\n");
  }
}

// One case for each kind of target. The default goes to convex_parts below the source directory, a
// directory target keeps the "sub" folder of the label, and an explicit file is used as given. The
// output directories are not made beforehand, so the cases also rely on persist_file_parts
// creating them.
TEST(PersistFileParts, PlacesAndNamesTheFileOfEachTarget) {
  test::TempFolder folder;
  const std::filesystem::path& root = folder.path();
  const std::vector<PendingMeshOutput> meshes{pending("box", {triangle_part(0)})};
  const struct {
    const char* label_text;
    OutputTarget target;
    std::filesystem::path source_directory;
    std::filesystem::path written;
    // The name in the report is not the full path: the explicit file out/parts.STL is reported as
    // parts.STL.
    std::string reported;
    bool stl;
  } cases[] = {
      {"box.stl", {DefaultOutput{}}, root / "m", root / "m/convex_parts/box_convex.obj",
       "convex_parts/box_convex.obj", false},
      {"sub/a.obj", {DirectoryOutput{root / "res/"}}, root / "in/sub", root / "res/sub/a_convex.obj",
       "sub/a_convex.obj", false},
      {"box.stl", {FileOutput{root / "out/parts.STL", OutputFormat::Stl}}, root, root / "out/parts.STL", "parts.STL",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    const auto names = persist_file_parts(c.target, c.source_directory, c.label_text, meshes);
    ASSERT_TRUE(names.has_value()) << names.error().message();
    EXPECT_EQ(*names, std::vector<std::string>{c.reported});
    EXPECT_EQ(test::read_text(c.written), c.stl ? parts_stl_text(meshes) : parts_obj_text(meshes));
  }
}

// Equality with the rendered text would fail if the writer appended to the old content.
TEST(PersistFileParts, ReplacesAnExistingFile) {
  test::TempFolder folder;
  const auto file = folder.path() / "parts.obj";
  test::write_text(file, "old text that is longer than the new one\n");
  const std::vector<PendingMeshOutput> meshes{pending("n", {triangle_part(0)})};
  ASSERT_TRUE(persist_file_parts({FileOutput{file, OutputFormat::Obj}}, folder.path(), "n.obj", meshes).has_value());
  EXPECT_EQ(test::read_text(file), parts_obj_text(meshes));
}

// Goes through the failures in the order in which persist_file_parts can meet them: the label, the
// parent directory, then the output file.
TEST(PersistFileParts, Errors) {
  test::TempFolder folder;
  const std::vector<PendingMeshOutput> meshes{pending("n", {triangle_part(0)})};
  // An empty label is what label_of produces for a file name that is not valid UTF-8.
  const auto no_stem = persist_file_parts({DefaultOutput{}}, folder.path(), "", meshes);
  ASSERT_FALSE(no_stem.has_value());
  EXPECT_EQ(no_stem.error().message(), "mesh file '' has no usable stem for naming convex parts");

  // The output directory cannot be made: a file stands in its way.
  test::write_text(folder.path() / "blocked", "");
  const auto blocked =
      persist_file_parts({DirectoryOutput{folder.path() / "blocked"}}, folder.path(), "a.obj", meshes);
  ASSERT_FALSE(blocked.has_value());
  // Only the start is compared, because the reason after the colon is the system's own text. The
  // path named is the parent directory, not the output file.
  EXPECT_TRUE(blocked.error().message().starts_with("IO error at " + (folder.path() / "blocked").string() + ": "))
      << blocked.error().message();

  // The output file cannot be written: a directory has its name.
  std::filesystem::create_directories(folder.path() / "d/a_convex.obj");
  const auto taken = persist_file_parts({DirectoryOutput{folder.path() / "d"}}, folder.path(), "a.obj", meshes);
  ASSERT_FALSE(taken.has_value());
  // Opening a directory for writing fails in fopen, so the error names the output path itself.
  EXPECT_EQ(taken.error().message(), "IO error at " + (folder.path() / "d/a_convex.obj").string() + ": Is a directory");
}

// The tree mixes wanted files with entries that must be left out, at several depths.
TEST(CollectInto, FindsMeshFilesAndIgnoresDirectoryLinks) {
  test::TempFolder folder;
  const auto& root = folder.path();
  // B.STL shows that the case of the extension does not matter; notes.txt and noext must not be
  // collected.
  for (const char* name : {"a.obj", "B.STL", "notes.txt", "sub/c.obj", "sub/deeper/d.stl", "noext"}) {
    test::write_text(root / name, "");
  }
  // A directory whose name ends like a mesh file must not be taken for one.
  std::filesystem::create_directories(root / "sub/folder.obj");
  // A link back up makes a loop; a link to a file is taken like the file.
  std::filesystem::create_directory_symlink("..", root / "sub/loop");
  std::filesystem::create_symlink(root / "a.obj", root / "sub/link.obj");
  // The target of this link does not exist, so the link must be skipped without an error.
  std::filesystem::create_symlink(root / "missing.obj", root / "dangling.obj");

  std::vector<std::filesystem::path> files;
  collect_into(root, files);
  // Sorted so that the test does not depend on the order of collection. Upper case comes first in
  // byte order, hence B.STL before a.obj.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::filesystem::path>{root / "B.STL", root / "a.obj", root / "sub/c.obj",
                                                       root / "sub/deeper/d.stl", root / "sub/link.obj"}));

  // Cleared so that the check below speaks only of the second call, where a missing folder must
  // yield no files and no exception.
  files.clear();
  collect_into(root / "no-such-folder", files);
  EXPECT_TRUE(files.empty());
}

}  // namespace
}  // namespace tarvensim_coacd::bake
