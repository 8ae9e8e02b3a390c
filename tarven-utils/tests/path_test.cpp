/*
 * Runs tables of paths through the path operations and compares the exact text of each result.
 * Comparing native strings matters, because two fs::path values count as equal even when their
 * separators are doubled differently. normalize_path, diff_absolute_paths and parent_path return a
 * path directly, while relative_from, to_absolute and rebase_path return a result that can hold a
 * PathError, and the last two change their argument in place.
 */
#include "tarven_utils/path.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tarven_utils::path;

/// The current directory joined with `relative`, as the operations spell it.
std::string in_cwd(const std::string& relative) {
  // Joined as plain text, so a ".." in the argument stays as written.
  return fs::current_path().native() + "/" + relative;
}

struct PathCase {
  const char* input;
  const char* other;  // the base, where the operation takes one
  std::string expected;
};

TEST(Path, NormalizePath) {
  // A ".." removes the name before it, and is kept when there is none: "a/../.." loses "a" to the
  // first ".." and keeps the second. Directly under the root it is dropped, so "/../a" is "/a".
  const PathCase cases[] = {
      {"a/./b/../c", "", "a/c"}, {"/../a", "", "/a"},     {"a/../..", "", ".."},
      {".", "", ""},             {"../../a", "", "../../a"}, {"a//b/", "", "a/b"},
      {"", "", ""},              {"/a/b/../../..", "", "/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(normalize_path(c.input).native(), c.expected) << c.input;
  }
}

TEST(Path, DiffAbsolutePaths) {
  // One ".." for each part of the base that is not shared, then the rest of the path: "/x" seen
  // from "/y" is "../x". Equal paths give ".".
  const PathCase cases[] = {
      {"/a/b/c", "/a/b", "c"},
      {"/a/b", "/a/b/c", ".."},
      {"/a/b", "/a/b", "."},
      {"/x", "/y", "../x"},
      {"/a/./b/../c", "/a", "c"},
      {"/a/b", "", "/a/b"},     // empty side: the normalised path
      {"a/./b", "c/d", "a/b"},  // nothing in common: the normalised path
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(diff_absolute_paths(c.input, c.other).native(), c.expected) << c.input << " from " << c.other;
  }
}

TEST(Path, RelativeFrom) {
  // Equal paths give an empty result here, not ".". Backslashes count as separators, names are
  // compared with case, and bytes that are not UTF-8 become U+FFFD. Where the base begins with
  // ".." that the path lacks, or only the base is absolute, the answer is an absolute path.
  const PathCase cases[] = {
      {"a/b/c", "a/b", "c"},
      {"x/y", "a", "../x/y"},
      {"a/b", "a/b", ""},
      {"a\\b", "a", "b"},
      {"a/b", "../x", in_cwd("a/b")},
      {"A/b", "a", "../A/b"},
      {"/abs/p", "rel", "/abs/p"},
      {"rel/./p", "/abs", in_cwd("rel/p")},
      {"/a/b/c", "/a", "b/c"},
      {"a/../..", "..", ""},
      {"a/\xff", "a", "\xEF\xBF\xBD"},
      {"x/\xE2\x82" "b", "x", "\xEF\xBF\xBD" "b"},  // one replacement for the cut-off sequence
  };
  for (const PathCase& c : cases) {
    const auto result = relative_from(c.input, c.other);
    ASSERT_TRUE(result) << c.input;
    EXPECT_EQ(result->native(), c.expected) << c.input << " from " << c.other;
  }
}

TEST(Path, ToAbsolute) {
  // Drops "." and doubled separators but keeps "..", so "./a/../b" still contains "a/..". This is
  // weaker than normalize_path.
  const PathCase cases[] = {
      {"a/./b//c", "", in_cwd("a/b/c")},
      {"./a/../b", "", in_cwd("a/../b")},
      {"/x/../y/.", "", "/x/../y"},
  };
  for (const PathCase& c : cases) {
    fs::path path = c.input;
    ASSERT_TRUE(to_absolute(path)) << c.input;
    EXPECT_EQ(path.native(), c.expected);
  }
  fs::path here = ".";
  ASSERT_TRUE(to_absolute(here));
  EXPECT_EQ(here, fs::current_path());
}

TEST(Path, EmptyPathCannotBeMadeAbsolute) {
  fs::path empty;
  const auto result = to_absolute(empty);
  ASSERT_FALSE(result);
  const PathError& error = result.error();
  EXPECT_TRUE(error.path.empty());
  EXPECT_EQ(error.desc, "Failed to absolute");
  EXPECT_EQ(error.e.message(), "cannot make an empty path absolute");
  EXPECT_EQ(error.e.kind, std::errc::invalid_argument);
  // The text joins the description, the path and the cause with ": ". The path is empty here,
  // which leaves two colons in a row.
  EXPECT_EQ(error.message(), "Failed to absolute: : cannot make an empty path absolute");

  // relative_from and rebase_path fail through the same step.
  EXPECT_EQ(relative_from("", "/abs").error().message(), error.message());
  fs::path path;
  EXPECT_FALSE(rebase_path(path, "/abs"));
  // A failed rebase leaves its argument as it was.
  EXPECT_TRUE(path.empty());
}

TEST(Path, RebasePath) {
  fs::path path = "a/b/c";
  ASSERT_TRUE(rebase_path(path, "a"));
  EXPECT_EQ(path.native(), "b/c");
}

TEST(Path, ParentPath) {
  // A single relative name has the empty path as its parent, which is a valid answer. Only the
  // root and the empty path have no parent, and those fault below.
  const PathCase cases[] = {
      {"a/b", "", "a"}, {"/a", "", "/"}, {"a", "", ""}, {"a/b/", "", "a"}, {"../a", "", ".."}, {".", "", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(parent_path(c.input).native(), c.expected) << c.input;
  }
  for (const char* no_parent : {"/", ""}) {
    try {
      parent_path(no_parent);
      ADD_FAILURE() << "no fault for " << no_parent;
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), std::string("Path has no parent: ") + no_parent);
    }
  }
}

}  // namespace
