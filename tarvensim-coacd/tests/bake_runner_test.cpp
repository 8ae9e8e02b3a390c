/*
 * Runs decompose_path on small meshes written to a temporary folder and checks both the returned
 * report and the files on disk. The helpers at the top build closed OBJ and STL shapes as text,
 * and options_for sets the output and dry-run choice. Errors are checked at three levels: the
 * whole call fails, one file carries a fatal_error, or one mesh carries a skipped_reason. Part
 * counts are mostly given as lower bounds, and expected object names are built from the reported
 * counts, so the tests do not depend on how many parts the search finds.
 */
#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bake_test_support.hpp"
#include "tarvensim_coacd/bake/runner.hpp"
#include "tarvensim_coacd_testing/fixtures.hpp"

namespace tarvensim_coacd::bake {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// A closed axis-aligned box as OBJ lines, its vertex numbers starting after `before`.
std::string obj_box(const std::string& name, float x0, float size, int before) {
  std::string text = "o " + name + "\n";
  // Bits 0, 1 and 2 of i choose the x, y and z side, so i = 5 gives (x0 + size, 0, size). The face
  // table relies on this corner order.
  for (int i = 0; i < 8; ++i) {
    text += "v " + std::to_string(x0 + size * (i & 1)) + " " + std::to_string(size * ((i >> 1) & 1)) + " " +
            std::to_string(size * ((i >> 2) & 1)) + "\n";
  }
  const auto& faces = tarvensim_coacd_testing::unit_cube_faces;
  for (const auto& f : faces) {
    // The table counts corners from 0, while OBJ counts from 1 across the whole file. With before
    // = 8, corner 0 becomes vertex 9.
    text += "f " + std::to_string(static_cast<int>(f[0]) + 1 + before) + " " +
            std::to_string(static_cast<int>(f[1]) + 1 + before) + " " + std::to_string(static_cast<int>(f[2]) + 1 + before) +
            "\n";
  }
  return text;
}

// The same box as an ASCII STL solid.
std::string stl_box() {
  // Corners follow the same bit order as in obj_box, because both index the same face table.
  const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  const auto& faces = tarvensim_coacd_testing::unit_cube_faces;
  std::string text = "solid box\n";
  for (const auto& f : faces) {
    text += "facet normal 0 0 0\nouter loop\n";
    // STL has no shared vertices, so each facet writes out its three corners in full.
    for (const unsigned i : f) {
      text += "vertex " + std::to_string(p[i][0]) + " " + std::to_string(p[i][1]) + " " + std::to_string(p[i][2]) + "\n";
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid box\n";
}

// Everything but the output and the dry-run flag keeps its default, including the search settings.
DecomposeOptions options_for(std::string output, bool dry_run = false) {
  DecomposeOptions options;
  options.output = std::move(output);
  options.dry_run = dry_run;
  return options;
}

std::size_t count_lines_starting(const std::string& text, const std::string& prefix) {
  std::size_t count = 0;
  // Compares only at line starts, so the prefix inside a line is not counted. A last line without
  // a newline is still compared before the loop stops, and empty text gives 0.
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// A dry run still reports the part count and the planned path, so the mesh must be loaded and
// decomposed; only the writing is left out.
TEST(DecomposePath, DryRunPlansNamesAndWritesNothing) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "m/box.stl";
  write_text(source, stl_box());
  const auto report = decompose_path(source, options_for("convex_parts", true));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  ASSERT_EQ(report->files.size(), 1u);
  const FileReport& file = report->files[0];
  EXPECT_EQ(file.path, source.string());
  EXPECT_EQ(file.fatal_error, std::nullopt);
  ASSERT_EQ(file.meshes.size(), 1u);
  EXPECT_EQ(file.meshes[0].name, "box");
  EXPECT_GE(file.meshes[0].part_count, 1u);
  // The planned path is relative to the source's folder, not to the temporary root or the working
  // directory.
  EXPECT_EQ(file.meshes[0].part_files, std::vector<std::string>{"convex_parts/box_convex.obj"});
  EXPECT_EQ(file.meshes[0].skipped_reason, "");
  EXPECT_FALSE(fs::exists(folder.path() / "m/convex_parts"));
}

TEST(DecomposePath, DefaultOutputWritesBesideTheSource) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "m/box.stl";
  write_text(source, stl_box());
  const auto report = decompose_path(source, options_for("convex_parts"));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const MeshReport& mesh = report->files.at(0).meshes.at(0);
  EXPECT_EQ(mesh.part_files, std::vector<std::string>{"convex_parts/box_convex.obj"});
  const std::string text = read_text(folder.path() / "m/convex_parts/box_convex.obj");
  EXPECT_TRUE(text.starts_with("o box_convex\ng box_convex\nv ")) << text;
  // All parts of a mesh go into one file, one "o" line each, so the line count must equal
  // part_count.
  EXPECT_EQ(count_lines_starting(text, "o "), mesh.part_count);
}

TEST(DecomposePath, SeveralMeshesShareOneExplicitStlFile) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "two.obj";
  // Box b starts after the eight vertices of a, hence before = 8, and x0 = 3 leaves a gap between
  // the two boxes.
  write_text(source, obj_box("a", 0, 1, 0) + obj_box("b", 3, 1, 8));
  const fs::path output = folder.path() / "parts.STL";
  const auto report = decompose_path(source, options_for(output.string()));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const auto& meshes = report->files.at(0).meshes;
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].name, "a");
  EXPECT_EQ(meshes[1].name, "b");
  // Rebuilds the expected solid headers from the report: part 0 has no number and later ones do,
  // so two parts of a give a_convex and then a_convex_1, followed by the parts of b.
  std::string solids;
  for (const MeshReport& mesh : meshes) {
    EXPECT_EQ(mesh.part_files, std::vector<std::string>{"parts.STL"});
    for (std::size_t k = 0; k < mesh.part_count; ++k) {
      solids += "solid " + mesh.name + (k == 0 ? "_convex" : "_convex_" + std::to_string(k)) + "\n";
    }
  }
  std::string written;
  const std::string text = read_text(output);
  // After the first hit the search needs a newline before "solid ", which keeps "endsolid" lines
  // out. Those hits point at the newline, so the header starts one character later.
  for (std::size_t at = text.find("solid "); at != std::string::npos; at = text.find("\nsolid ", at + 1)) {
    const std::size_t start = at == 0 ? 0 : at + 1;
    // The + 1 keeps the newline, to match the lines collected in solids.
    written += text.substr(start, text.find('\n', start) - start + 1);
  }
  EXPECT_EQ(written, solids);
}

// An L-shaped prism (the L spans [0, 2] × [0, 2] with the square [1, 2] × [1, 2] cut out,
// height 1) as an OBJ object; concave, so it needs at least two parts.
std::string obj_l_prism(const std::string& name) {
  // The corners run counter-clockwise seen from above, and the faces below depend on that order.
  // Both caps are fans from the first corner, which works because (0, 0) sees the whole L.
  const int outline[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::string text = "o " + name + "\n";
  for (const int z : {0, 1}) {
    for (const auto& p : outline) text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(z) + "\n";
  }
  // Caps: bottom (1-6) seen from below, top (7-12) from above.
  text += "f 1 3 2\nf 1 4 3\nf 1 5 4\nf 1 6 5\nf 7 8 9\nf 7 9 10\nf 7 10 11\nf 7 11 12\n";
  // Each outline edge becomes a wall of two triangles, and the modulo closes the ring. For i = 5,
  // a is 6 and b is 1, giving the faces 6 1 7 and 6 7 12.
  for (int i = 0; i < 6; ++i) {
    const int a = i + 1;
    const int b = (i + 1) % 6 + 1;
    text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(b + 6) + "\n";
    text += "f " + std::to_string(a) + " " + std::to_string(b + 6) + " " + std::to_string(a + 6) + "\n";
  }
  return text;
}

TEST(DecomposePath, ObjectsOfAllMeshesShareOneVertexNumbering) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "pair.obj";
  // The prism takes vertices 1 to 12, so the box's numbering starts after 12.
  write_text(source, obj_l_prism("a") + obj_box("b", 5, 1, 12));
  const auto report = decompose_path(source, options_for((folder.path() / "out").string()));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const auto& meshes = report->files.at(0).meshes;
  ASSERT_EQ(meshes.size(), 2u);
  // At least two parts are needed here so that the numbering is checked within one mesh as well as
  // from one mesh to the next; objects[1] is also read below.
  ASSERT_GE(meshes[0].part_count, 2u);
  ASSERT_GE(meshes[1].part_count, 1u);

  // Object names in order, and for each object its vertex count and smallest face index.
  std::vector<std::string> objects;
  std::vector<std::size_t> vertices_before;
  std::vector<std::size_t> first_index;
  std::size_t vertex_count = 0;
  std::istringstream lines(read_text(folder.path() / "out/pair_convex.obj"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string keyword;
    fields >> keyword;
    if (keyword == "o") {
      objects.push_back(line.substr(2));
      vertices_before.push_back(vertex_count);
      // Starts at the largest value so that the first index read replaces it. An object without
      // faces keeps it and fails the comparison at the end.
      first_index.push_back(std::numeric_limits<std::size_t>::max());
    } else if (keyword == "v") {
      ++vertex_count;
    } else if (keyword == "f") {
      // Reads plain indices until the line runs out and keeps the smallest. It needs an "o" line
      // before the first face, since back() on an empty vector is undefined.
      for (std::size_t index = 0; fields >> index;) first_index.back() = std::min(first_index.back(), index);
    }
  }
  std::vector<std::string> expected;
  for (const MeshReport& mesh : meshes) {
    for (std::size_t k = 0; k < mesh.part_count; ++k) {
      expected.push_back(mesh.name + (k == 0 ? "_convex" : "_convex_" + std::to_string(k)));
    }
  }
  EXPECT_EQ(objects, expected);
  EXPECT_EQ(objects[1], "a_convex_1");
  // Each object's faces use its own vertices, numbered after everything written before it.
  for (std::size_t k = 0; k < objects.size(); ++k) {
    SCOPED_TRACE(objects[k]);
    // If the first object wrote 8 vertices, the second has vertices_before = 8 and its smallest
    // index must be 9. Restarting at 1 for each object or each mesh would fail here.
    EXPECT_EQ(first_index[k], vertices_before[k] + 1);
  }
}

TEST(DecomposePath, DirectoryInputMirrorsItsTreeAndSkipsLinkLoops) {
  test::TempFolder folder;
  const fs::path in = folder.path() / "in";
  write_text(in / "sub/a.obj", obj_box("cube", 0, 1, 0));
  write_text(in / "b.stl", stl_box());
  write_text(in / "notes.txt", "not a mesh");
  // The link's target is relative to sub, so it leads back to in. A walk that followed it would
  // meet the same files again and again.
  fs::create_directory_symlink("..", in / "sub/loop");
  const fs::path out = folder.path() / "res";
  const auto report = decompose_path(in, options_for(out.string() + "/"));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  ASSERT_EQ(report->files.size(), 2u);
  // The order is fixed, with b.stl before sub/a.obj, and notes.txt gets no report at all.
  EXPECT_EQ(report->files[0].path, (in / "b.stl").string());
  EXPECT_EQ(report->files[1].path, (in / "sub/a.obj").string());
  EXPECT_EQ(report->files[0].meshes.at(0).part_files, std::vector<std::string>{"b_convex.obj"});
  // The object in the file is called cube, yet the report names the file's only mesh after the
  // file stem. In the files with two objects above and below, the object names are kept.
  EXPECT_EQ(report->files[1].meshes.at(0).name, "a");
  EXPECT_EQ(report->files[1].meshes.at(0).part_files, std::vector<std::string>{"sub/a_convex.obj"});
  EXPECT_TRUE(fs::is_regular_file(out / "b_convex.obj"));
  EXPECT_TRUE(read_text(out / "sub/a_convex.obj").starts_with("o a_convex\n"));
}

// These two errors make the whole call fail, so there is no report to look into. Both concern the
// output choice: an extension that is not supported, and a single file as the target for a folder.
TEST(DecomposePath, WholeCallErrors) {
  test::TempFolder folder;
  write_text(folder.path() / "in/a.obj", obj_box("cube", 0, 1, 0));
  const auto unsupported = decompose_path(folder.path() / "in/a.obj", options_for("out.ply"));
  ASSERT_FALSE(unsupported.has_value());
  EXPECT_EQ(unsupported.error().message(),
            "output 'out.ply' has unsupported extension '.ply'; only .obj and .stl are supported for explicit file "
            "output");
  const auto file_for_folder = decompose_path(folder.path() / "in", options_for("parts.obj"));
  ASSERT_FALSE(file_for_folder.has_value());
  EXPECT_EQ(file_for_folder.error().message(),
            "directory input cannot target explicit file 'parts.obj'; pass a directory output instead");
}

// A source that cannot be loaded does not fail the call. The report still has an entry for it,
// with fatal_error set and no meshes.
TEST(DecomposePath, FileErrorsGoIntoTheFileReport) {
  test::TempFolder folder;
  const fs::path& root = folder.path();
  write_text(root / "plain", "v 0 0 0\n");
  write_text(root / "mesh.ply", "ply\n");
  write_text(root / "empty.obj", "# nothing here\n");
  write_text(root / "bad.stl", "solid x\nfacet oops\n");
  const struct {
    fs::path source;
    std::string error;
    // Set for the malformed STL, where only the leading words are compared and the detail after
    // them is left open.
    bool prefix_only;
  } cases[] = {
      {root / "plain", "mesh file has no extension", false},
      {root / "mesh.ply", "unsupported mesh format '.ply' (only .obj/.stl)", false},
      {root / "missing.obj", "failed to read " + (root / "missing.obj").string() + ": No such file or directory", false},
      {root / "empty.obj", "failed to parse OBJ: Empty OBJ file:" + (root / "empty.obj").string(), false},
      {root / "bad.stl", "failed to read STL: ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.string());
    const auto report = decompose_path(c.source, options_for("convex_parts"));
    ASSERT_TRUE(report.has_value());
    const FileReport& file = report->files.at(0);
    ASSERT_TRUE(file.fatal_error.has_value());
    if (c.prefix_only) {
      EXPECT_TRUE(file.fatal_error->starts_with(c.error)) << *file.fatal_error;
    } else {
      EXPECT_EQ(*file.fatal_error, c.error);
    }
    EXPECT_TRUE(file.meshes.empty());
  }
  // None of the sources produced a mesh, so not even the output folder may appear.
  EXPECT_FALSE(fs::exists(root / "convex_parts"));
}

TEST(DecomposePath, MeshFailuresAreReportedAndOnlyGoodMeshesWritten) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "mixed.obj";
  // The three added vertices lie on one line, so their triangle has no area. They are numbered 9
  // to 11 because the box already took 1 to 8.
  write_text(source, obj_box("good", 0, 1, 0) + "o flat\nv 0 0 0\nv 1 0 0\nv 2 0 0\nf 9 10 11\n");
  const auto report = decompose_path(source, options_for((folder.path() / "out").string()));
  ASSERT_TRUE(report.has_value()) << report.error().message();
  const auto& meshes = report->files.at(0).meshes;
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].part_files, std::vector<std::string>{"mixed_convex.obj"});
  EXPECT_EQ(meshes[1].name, "flat");
  EXPECT_EQ(meshes[1].part_count, 0u);
  EXPECT_TRUE(meshes[1].part_files.empty());
  EXPECT_EQ(meshes[1].skipped_reason,
            "failed: CoACD decomposition failed: invalid input: mesh has no valid triangles after filtering "
            "degenerate triangles");
  const std::string text = read_text(folder.path() / "out/mixed_convex.obj");
  // The failed mesh must leave no trace in the file that holds the good one.
  EXPECT_EQ(text.find("flat"), std::string::npos);

  // A file whose only mesh fails is not written at all.
  const fs::path flat = folder.path() / "flat.obj";
  write_text(flat, "o flat\nv 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
  // The call still succeeds, since the failure belongs to the mesh; the absent folder shows that
  // nothing was written.
  ASSERT_TRUE(decompose_path(flat, options_for((folder.path() / "out2").string())).has_value());
  EXPECT_FALSE(fs::exists(folder.path() / "out2"));
}

TEST(DecomposePath, AWriteFailureMarksThePendingMeshes) {
  test::TempFolder folder;
  const fs::path source = folder.path() / "m/box.stl";
  write_text(source, stl_box());
  // A regular file takes the folder's name, so the output directory cannot be created there.
  write_text(folder.path() / "m/convex_parts", "a file where the folder should go");
  const auto report = decompose_path(source, options_for("convex_parts"));
  ASSERT_TRUE(report.has_value());
  const MeshReport& mesh = report->files.at(0).meshes.at(0);
  // The decomposition succeeded before the write failed, so the count stays, while part_files is
  // empty and the reason moves to skipped_reason.
  EXPECT_GE(mesh.part_count, 1u);
  EXPECT_TRUE(mesh.part_files.empty());
  // Only the text up to the path is compared, as the system's own wording follows it.
  EXPECT_TRUE(mesh.skipped_reason.starts_with("failed: IO error at " + (folder.path() / "m/convex_parts").string() +
                                              ": "))
      << mesh.skipped_reason;
}

}  // namespace
}  // namespace tarvensim_coacd::bake
