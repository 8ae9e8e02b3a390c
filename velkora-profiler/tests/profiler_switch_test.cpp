/*
 * Tests how the profiling switch is derived from the environment variable, and that it is derived
 * just once. Each case sets the variable in a child process, reads PROFILER() there and returns
 * the result as the exit code. Standard error is matched as a whole, so a missing, extra or
 * repeated line fails a case even when the switch itself is right.
 */
#include "velkora_profiler/runtime_state.hpp"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using velkora_profiler::runtime_state::PROFILER;

/// The switch is read once per process, so every case runs in a fresh child
/// process (re-executed, not forked) that exits with 0 when profiling is on.
class ProfilerSwitch : public ::testing::Test {
protected:
  // PROFILER() keeps its first answer, so a child that shared the parent's memory could start with
  // a switch already read.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Null removes the variable, which is a different case from setting it to an empty value.
void set_switch(const char* value) {
  if (value == nullptr) {
    unsetenv("VELKORA_PROFILER");
  } else {
    setenv("VELKORA_PROFILER", value, 1);
  }
}

const std::string kEnabled = "Velkora profiler initialized: enabled\n";
// Off, the switch says nothing.
const std::string kDisabled;

// Must stay letter for letter the same as the text printed by read_switch, because the tests
// compare for equality.
std::string warning(const std::string& value) {
  return "Warning: Invalid VELKORA_PROFILER value '" + value +
         "'. Expected: true/false, 1/0, yes/no, on/off. Profiler disabled by default.\n";
}

TEST_F(ProfilerSwitch, ReadsTheEnvironment) {
  struct Case {
    const char* value;  // null: unset
    bool enabled;
    std::string output;
  };
  // Covers mixed letter case, near misses and bytes outside ASCII. The value " on" is rejected
  // because the whole string is compared, without trimming spaces.
  const Case cases[] = {
      {nullptr, false, kDisabled},
      {"TRUE", true, kEnabled},
      {"Yes", true, kEnabled},
      {"ON", true, kEnabled},
      {"1", true, kEnabled},
      {"Off", false, kDisabled},
      {"FALSE", false, kDisabled},
      {"no", false, kDisabled},
      {"0", false, kDisabled},
      {"2", false, warning("2") + kDisabled},
      {"enable", false, warning("enable") + kDisabled},
      {"", false, warning("") + kDisabled},
      {" on", false, warning(" on") + kDisabled},
      {"\xC3\x96N", false, warning("\xC3\x96N") + kDisabled},  // "ÖN" lower-cases to "ön"
      {"o\xFFn", false, kDisabled},                             // not UTF-8: off without a warning
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          set_switch(c.value);
          std::exit(PROFILER().enabled ? 0 : 1);
        },
        ::testing::ExitedWithCode(c.enabled ? 0 : 1), ::testing::StrEq(c.output))
        << (c.value ? c.value : "<unset>");
  }
}

TEST_F(ProfilerSwitch, ConcurrentFirstReadsInitialiseOnce) {
  // An invalid value makes every read of the variable print a warning, so a single warning in the
  // output shows that eight threads caused one read.
  EXPECT_EXIT(
      {
        set_switch("maybe");
        std::vector<std::thread> readers;
        std::vector<char> seen(8, 1);
        for (std::size_t i = 0; i < seen.size(); ++i) {
          // Each thread writes its own char; vector<bool> would pack neighbours into shared bytes
          // and make these writes race. The elements start at 1, so a result that was never stored
          // would count as on and fail the test.
          readers.emplace_back([&seen, i] { seen[i] = PROFILER().enabled; });
        }
        for (auto& reader : readers) reader.join();
        bool any_on = false;
        for (char on : seen) any_on = any_on || on;
        std::exit(any_on ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), ::testing::StrEq(warning("maybe") + kDisabled));
}

TEST_F(ProfilerSwitch, LaterChangesOfTheVariableHaveNoEffect) {
  // The first read falls between the two changes. If the later "off" were honoured, the second
  // read would turn the exit code into 1.
  EXPECT_EXIT(
      {
        set_switch("on");
        const bool first = PROFILER().enabled;
        set_switch("off");
        std::exit(first && PROFILER().enabled ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), ::testing::StrEq(kEnabled));
}

}  // namespace
