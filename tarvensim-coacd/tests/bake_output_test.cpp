/*
 * Checks how an output string is sorted into a default, directory or file target, and which part
 * path each target then plans. The parsing tests go through parse_output, while the naming test
 * builds its OutputTarget values directly, so a parsing failure cannot disturb it. Case tables
 * drive the tests, and SCOPED_TRACE puts the row's input into a failure.
 */
#include <string>

#include <gtest/gtest.h>

#include "bake_test_support.hpp"
#include "tarvensim_coacd/bake/output.hpp"

namespace tarvensim_coacd::bake {
namespace {

TEST(ParseOutput, TellsDefaultDirectoryAndFileApart) {
  test::TempFolder folder;
  // Made as a directory despite its .obj ending, so its case shows that an existing directory wins
  // over the extension.
  const std::string existing = (folder.path() / "existing.obj").string();
  std::filesystem::create_directories(existing);
  // Only the bare text convex_parts gives DefaultOutput; ./convex_parts is an ordinary directory.
  // A trailing slash also beats an extension, and case is ignored when matching one, though the
  // stored path keeps its spelling.
  const struct {
    std::string output;
    OutputTarget target;
  } cases[] = {
      {"convex_parts", {DefaultOutput{}}},
      {"./convex_parts", {DirectoryOutput{"./convex_parts"}}},
      {"res/", {DirectoryOutput{"res/"}}},
      {"parts.obj/", {DirectoryOutput{"parts.obj/"}}},
      {existing, {DirectoryOutput{existing}}},
      {"out/parts", {DirectoryOutput{"out/parts"}}},
      {"", {DirectoryOutput{""}}},
      {"parts.STL", {FileOutput{"parts.STL", OutputFormat::Stl}}},
      {"dir/parts.Obj", {FileOutput{"dir/parts.Obj", OutputFormat::Obj}}},
      {"parts.\xff", {DirectoryOutput{"parts.\xff"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto target = parse_output(c.output);
    ASSERT_TRUE(target.has_value()) << target.error().message();
    EXPECT_EQ(*target, c.target);
  }
}

TEST(ParseOutput, RejectsOtherExtensions) {
  // The quoted path keeps its case but the extension is lowercased, so out.PLY reports '.ply'. A
  // lone trailing dot counts as an extension and is rejected too.
  const struct {
    std::string output;
    std::string message;
  } cases[] = {
      {"out.ply",
       "output 'out.ply' has unsupported extension '.ply'; only .obj and .stl are supported for explicit file output"},
      {"out.PLY",
       "output 'out.PLY' has unsupported extension '.ply'; only .obj and .stl are supported for explicit file output"},
      {"out.", "output 'out.' has unsupported extension '.'; only .obj and .stl are supported for explicit file output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto target = parse_output(c.output);
    ASSERT_FALSE(target.has_value());
    EXPECT_EQ(target.error().message(), c.message);
  }
  EXPECT_EQ(DecomposeError{DirectoryInputFileOutput{"parts.obj"}}.message(),
            "directory input cannot target explicit file 'parts.obj'; pass a directory output instead");
}

TEST(PlannedPartPath, NamesTheFileOfEachTarget) {
  const OutputTarget by_default{DefaultOutput{}};
  const OutputTarget directory{DirectoryOutput{"res/"}};
  const OutputTarget file{FileOutput{"out/parts.STL", OutputFormat::Stl}};
  // A directory target swaps the label's last extension for _convex.obj and keeps its folders. An
  // empty or non-UTF-8 stem becomes mesh, and a non-UTF-8 folder is dropped. A file target ignores
  // the label and gives its file name without out/.
  const struct {
    const OutputTarget* target;
    std::string label;
    std::string name;
  } cases[] = {
      {&by_default, "box.stl", "convex_parts/box_convex.obj"},
      {&directory, "sub/a.obj", "sub/a_convex.obj"},
      {&directory, "a.obj", "a_convex.obj"},
      {&directory, "x/y/two.parts.obj", "x/y/two.parts_convex.obj"},
      {&directory, "", "mesh_convex.obj"},
      {&directory, "\xff.obj", "mesh_convex.obj"},
      {&directory, "\xfe/a.obj", "a_convex.obj"},
      {&file, "box.stl", "parts.STL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.target->planned_part_path(c.label), c.name);
  }
}

}  // namespace
}  // namespace tarvensim_coacd::bake
