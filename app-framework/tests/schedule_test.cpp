#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/conditions.hpp"
#include "app_framework/app/schedule.hpp"

namespace {

using namespace app_framework::ecs;
using namespace app_framework::app;

struct Flag {
  bool on = false;
};

SystemConfig noop(const std::string& name) {
  return system(name, [](World&) {});
}

struct OrderCase {
  std::string what;
  std::function<void(Schedule&)> setup;
  std::vector<std::string> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class ScheduleOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ScheduleOrder, GivesTheExpectedRunOrder) {
  World world;
  Schedule schedule("Update");
  GetParam().setup(schedule);
  EXPECT_EQ(schedule.order(world), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleOrder,
    ::testing::Values(
        OrderCase{"ties keep declaration order",
                  [](Schedule& s) { s.add_systems(group(noop("a"), noop("b"), noop("c"))); }, {"a", "b", "c"}},
        OrderCase{"after moves a system behind its label",
                  [](Schedule& s) { s.add_systems(group(noop("a").after("c"), noop("b"), noop("c"))); },
                  {"b", "c", "a"}},
        OrderCase{"before moves a system ahead of its label",
                  [](Schedule& s) { s.add_systems(group(noop("a"), noop("b"), noop("c").before("a"))); },
                  {"b", "c", "a"}},
        OrderCase{"a chain runs in the given order",
                  [](Schedule& s) {
                    s.add_systems(noop("d"));
                    s.add_systems(chain(noop("z"), noop("y"), noop("x")));
                    s.add_systems(noop("e").before("y"));
                  },
                  {"d", "z", "e", "y", "x"}},
        OrderCase{"set ordering applies to every member",
                  [](Schedule& s) {
                    s.add_systems(group(noop("draw").in_set("Render"), noop("move").in_set("Physics"),
                                        noop("read").in_set("Input"), noop("collide").in_set("Physics")));
                    s.configure_set(set("Physics").after("Input").before("Render"));
                  },
                  {"read", "move", "collide", "draw"}},
        OrderCase{"a system ordered against a set",
                  [](Schedule& s) {
                    s.add_systems(group(noop("late").after("Early"), noop("one").in_set("Early"),
                                        noop("two").in_set("Early")));
                  },
                  {"one", "two", "late"}},
        OrderCase{"ordering passes through a set without systems",
                  [](Schedule& s) {
                    s.add_systems(group(noop("late").in_set("Late"), noop("early").in_set("Early")));
                    s.configure_set(set("Middle").after("Early"));
                    s.configure_set(set("Late").after("Middle"));
                  },
                  {"early", "late"}},
        OrderCase{"a system ordered against an empty set that follows another set",
                  [](Schedule& s) {
                    s.add_systems(group(noop("late").after("Empty"), noop("early").in_set("First")));
                    s.configure_set(set("Empty").after("First"));
                  },
                  {"early", "late"}},
        OrderCase{"an unknown label orders nothing",
                  [](Schedule& s) { s.add_systems(group(noop("a").after("nobody"), noop("b"))); }, {"a", "b"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Schedule, ACycleFaultsAtBuildNamingItsMembers) {
  World world;
  Schedule schedule("Update");
  schedule.add_systems(group(noop("free"), noop("a").after("c"), noop("b").after("a"), noop("c").after("b"),
                             noop("tail").after("c")));
  try {
    schedule.build(world);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Update has a dependency cycle among the systems a, b, c");
  }
}

TEST(Schedule, RunConditionsGateSystemsAndSets) {
  World world;
  Schedule schedule("Update");
  std::vector<std::string> ran;
  auto record = [&](const std::string& name) { return system(name, [&ran, name](World&) { ran.push_back(name); }); };
  schedule.add_systems(group(record("always"), record("once").run_if(run_once()),
                             record("exists").run_if(resource_exists<Flag>()),
                             record("changed").run_if(resource_changed<Flag>()),
                             record("custom").run_if(condition("flag_on", [](std::optional<Res<Flag>> f) {
                               return f && (*f)->on;
                             })),
                             record("gated_a").in_set("Gated"), record("gated_b").in_set("Gated")));
  schedule.configure_set(set("Gated").run_if(run_once()));

  auto frame = [&] {
    ran.clear();
    schedule.run(world);
    return ran;
  };
  EXPECT_EQ(frame(), (std::vector<std::string>{"always", "once", "gated_a", "gated_b"}))
      << "a set condition is evaluated once per run, for all members";
  world.insert_resource(Flag{false});
  EXPECT_EQ(frame(), (std::vector<std::string>{"always", "exists", "changed"}));
  EXPECT_EQ(frame(), (std::vector<std::string>{"always", "exists"})) << "a change is seen once";
  (*world.get_resource_mut<Flag>())->on = true;
  EXPECT_EQ(frame(), (std::vector<std::string>{"always", "exists", "changed", "custom"}));
}

}  // namespace
