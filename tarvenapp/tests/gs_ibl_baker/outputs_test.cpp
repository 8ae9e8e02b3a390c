// Removals and the clean-up of intermediates.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/ply_files.hpp"
#include "tarvenapp/gs_ibl_baker/faces.hpp"
#include "tarvenapp/gs_ibl_baker/outputs.hpp"

namespace tarvenapp::gs_ibl_baker::imp {
namespace {

using gs_baker_test::listing;
using gs_baker_test::write_file;

// Fills `out` with what a bake leaves behind: seven files at the top level, two of them the cube
// maps that must survive, and one PNG in `capture` for each face in the table. The one-byte
// contents suffice because the clean-up tests look only at which paths remain.
void write_intermediates(const std::filesystem::path& out) {
  std::filesystem::create_directories(out / "capture");
  for (const char* name : {"environment.png", "mjcf_ibl_snippet.xml", "specular_brdf_lut.png", "diffuse_brdf_lut.png",
                           ".pipeline.cache", "specular.ktx2", "diffuse.ktx2"})
    write_file(out / name, "x");
  for (const FaceSpec& face : face_table()) write_file(out / "capture" / (std::string(face.name) + ".png"), "x");
}

TEST(CleanIntermediates, LeavesOnlyTheCubeMapsAndRemovesTheEmptiedCaptureDirectory) {
  const auto out = gs_baker_test::scratch_dir();
  write_intermediates(out);
  ASSERT_TRUE(clean_intermediates(out).has_value());
  // The listing is compared whole, so a leftover intermediate, a lost cube map or an empty
  // `capture` directory would each fail the test.
  EXPECT_EQ(listing(out), (std::vector<std::string>{"diffuse.ktx2", "specular.ktx2"}));
  // Nothing left to remove is no failure.
  EXPECT_TRUE(clean_intermediates(out).has_value());
}

TEST(CleanIntermediates, KeepsTheCaptureDirectoryWithAFileOfTheUsers) {
  const auto out = gs_baker_test::scratch_dir();
  write_intermediates(out);
  // A name outside the face table stands for a file the baker did not write. The clean-up
  // therefore has to remove faces by name and drop the directory only if that empties it.
  write_file(out / "capture" / "notes.txt", "mine");
  ASSERT_TRUE(clean_intermediates(out).has_value());
  EXPECT_EQ(listing(out), (std::vector<std::string>{"capture", "capture/notes.txt", "diffuse.ktx2", "specular.ktx2"}));
}

TEST(Removals, MissingPathsCountAsRemovedAndDirectoriesGoRecursively) {
  const auto dir = gs_baker_test::scratch_dir();
  // Neither path was ever created, so success here means that absence counts as the wanted end
  // state, which lets a clean-up be repeated.
  EXPECT_TRUE(remove_file_if_exists(dir / "none").has_value());
  EXPECT_TRUE(remove_path_if_exists(dir / "none").has_value());
  // Two levels with a file at the bottom, so removing just the top directory, or only its direct
  // entries, would not be enough.
  std::filesystem::create_directories(dir / "tree" / "deep");
  write_file(dir / "tree" / "deep" / "f", "x");
  EXPECT_TRUE(remove_path_if_exists(dir / "tree").has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "tree"));
  // A non-empty directory is not a file.
  std::filesystem::create_directories(dir / "full");
  write_file(dir / "full" / "f", "x");
  const auto removed = remove_file_if_exists(dir / "full");
  ASSERT_FALSE(removed.has_value());
  // The error carries the full path followed by the system's own text for the failure.
  EXPECT_EQ(removed.error(), "failed to remove " + (dir / "full").string() + ": Directory not empty");
}

TEST(OutputDir, RelativePathsJoinTheCurrentDirectory) {
  EXPECT_EQ(absolute_output_dir("/abs/out").value(), std::filesystem::path("/abs/out"));
  // The relative path is only prefixed with the working directory, and the test creates neither
  // directory beforehand.
  EXPECT_EQ(absolute_output_dir("rel/out").value(), std::filesystem::current_path() / "rel/out");
}

}  // namespace
}  // namespace tarvenapp::gs_ibl_baker::imp
