/*
 * Checks how the log's path is chosen from three values passed in as arguments, so no environment
 * has to be changed: an explicit file wins, then the state home, then the home folder, and with
 * none usable the result is an error text.
 */
#include "velkora_editor/log/simulation_log_path.hpp"

#include <gtest/gtest.h>

namespace velkora_editor::log {
namespace {

TEST(SimulationLogPath, TheChosenFileThenTheStateFolderNeverTheWorkingFolder) {
  struct Case {
    const char* chosen;
    const char* state_home;
    const char* home;
    const char* path;
  };
  // An empty string counts as unset in the first two columns. The chosen file may be relative and
  // is used as given, whereas a relative state home is passed over in favour of the home folder.
  const Case cases[] = {
      {"/var/log/view.log", "/state", "/home/u", "/var/log/view.log"},
      {"logs/view.log", nullptr, nullptr, "logs/view.log"},
      {"", "/state", "/home/u", "/state/tarvensim/simulation.log"},
      {nullptr, "/state", "/home/u", "/state/tarvensim/simulation.log"},
      {nullptr, "state", "/home/u", "/home/u/.local/state/tarvensim/simulation.log"},  // relative: ignored
      {nullptr, "", "/home/u", "/home/u/.local/state/tarvensim/simulation.log"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/tarvensim/simulation.log"},
  };
  for (const Case& c : cases) {
    const auto path = simulation_log_path(c.chosen, c.state_home, c.home);
    ASSERT_TRUE(path.has_value()) << (c.chosen ? c.chosen : "<unset>");
    EXPECT_EQ(path->string(), c.path);
  }
}

TEST(SimulationLogPath, WithoutAnAbsoluteHomeThereIsNoPlace) {
  // The cast gives the list one element type, const char*, as a bare nullptr next to string
  // literals would not deduce.
  for (const char* home : {static_cast<const char*>(nullptr), "", "home/u"}) {
    const auto path = simulation_log_path(nullptr, nullptr, home);
    ASSERT_FALSE(path.has_value()) << (home ? home : "<unset>");
    EXPECT_EQ(path.error(),
              "no state folder: neither XDG_STATE_HOME nor HOME is an absolute path, and TARVEN_SIMULATION_LOG is "
              "not set");
  }
}

}  // namespace
}  // namespace velkora_editor::log
