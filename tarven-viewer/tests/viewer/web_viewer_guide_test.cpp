// The guide page the language setting picks, and how it is opened: the desktop's opener
// started without a shell, the address its one argument, its failures as their texts.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stand_in_opener.hpp"
#include "tarven_viewer/viewer/platform/native/open_url.hpp"
#include "tarven_viewer/viewer/web_viewer_guide.hpp"

namespace tarven_viewer::viewer {
namespace {

using tarven_viewer_test::ScopedEnv;
using tarven_viewer_test::StandInOpener;

// The language counts by its first two letters: "z" is too short to match, "xzh" has them in the
// wrong place, and "zH_TW.UTF-8" matches whatever follows them.
TEST(WebViewerGuideAddress, ChineseOnlyForALanguageStartingWithZhInAnyCase) {
  struct Case {
    std::optional<std::string_view> lang;
    std::string_view address;
  };
  for (const Case& c : {Case{std::nullopt, kEnglishGuideAddress}, Case{"", kEnglishGuideAddress},
                        Case{"z", kEnglishGuideAddress}, Case{"en", kEnglishGuideAddress},
                        Case{"en_US.UTF-8", kEnglishGuideAddress}, Case{"xzh", kEnglishGuideAddress},
                        Case{"zh", kChineseGuideAddress}, Case{"ZH_cn", kChineseGuideAddress},
                        Case{"zH_TW.UTF-8", kChineseGuideAddress}})
    EXPECT_EQ(web_viewer_guide_address(c.lang), c.address) << c.lang.value_or("(unset)");
  // If both constants were equal, the cases above would pass whichever page was picked.
  EXPECT_NE(kEnglishGuideAddress, kChineseGuideAddress);
}

TEST(OpenUrl, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  const StandInOpener opener;
  // A shell would split this at the spaces and run the substitution.
  const std::string address = "https://example.org/a b;$(touch pwned) 'q'";
  EXPECT_TRUE(platform::native::open_url(address).has_value());
  // The script writes its argument count first: "1" shows that the spaces did not split the
  // address, and the unchanged second line shows that nothing in it was expanded.
  EXPECT_EQ(opener.recorded(), (std::vector<std::string>{"1", address}));
}

// Two failures are told apart: an opener that runs and reports an error, and one that cannot be
// started.
TEST(OpenUrl, FailuresKeepTheirTexts) {
  {
    const StandInOpener failing(3);
    const auto opened = platform::native::open_url("https://example.org");
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message(), "open returned a non-zero exit status");
  }
  // PATH now names a directory without the script, so the start itself fails and the system's
  // error text follows the prefix.
  const StandInOpener missing(0, false);
  const auto opened = platform::native::open_url("https://example.org");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message(), "failed to launch open: No such file or directory");
}

TEST(OpenWebViewerGuide, OpensThePageThatLangPicks) {
  struct Case {
    std::optional<std::string> lang;
    std::string_view address;
  };
  for (const Case& c : {Case{std::nullopt, kEnglishGuideAddress}, Case{"en", kEnglishGuideAddress},
                        Case{"ZH_cn", kChineseGuideAddress}}) {
    // Made anew in each round with its own directory, so a record left by an earlier language
    // cannot satisfy a later check.
    const StandInOpener opener;
    // An empty optional removes LANG for this round instead of setting it to an empty string; the
    // old value returns when the round ends.
    const ScopedEnv lang("LANG", c.lang);
    EXPECT_TRUE(open_web_viewer_guide().has_value());
    EXPECT_EQ(opener.recorded(), (std::vector<std::string>{"1", std::string(c.address)})) << c.lang.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tarven_viewer::viewer
