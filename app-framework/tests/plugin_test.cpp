/*
 * Records what plug-ins do while they build and finish, and compares the record with the expected
 * order. The test plug-ins write lines into one journal resource in the app's world; building
 * creates it on first use, and finishing relies on it being there. The group tests edit a builder
 * before it reaches an app and mostly look at the names it would add. Those names, and the ones in
 * fault messages, are the strings registered between the two namespace blocks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"

namespace app_framework_test {

using app_framework::app::App;
using app_framework::app::Plugin;
using app_framework::app::PluginGroup;
using app_framework::app::PluginGroupBuilder;

/// What the plug-ins of a test did, in order.
struct Journal {
  std::vector<std::string> lines;
};

// N makes each instance a plug-in type of its own, which is what uniqueness and group edits go by;
// the tag tells apart two values of the same type.
template <int N>
struct Step final : Plugin {
  Step() = default;
  explicit Step(std::string t) : tag(std::move(t)) {}
  std::string tag;
  void build(App& app) override { app.world().init_resource<Journal>().lines.push_back("build " + name()); }
  void finish(App& app) override { app.world().resource<Journal>().lines.push_back("finish " + name()); }
  std::string name() const { return std::to_string(N) + tag; }
};

/// Adds Step<9> from its own build.
struct Nesting final : Plugin {
  // Logs before it adds, so "build nesting" precedes "build 9"; it has no finish of its own and
  // leaves no finish line.
  void build(App& app) override {
    app.world().init_resource<Journal>().lines.push_back("build nesting");
    app.add_plugins(Step<9>{});
  }
};

struct Repeatable final : Plugin {
  void build(App&) override {}
  bool is_unique() const override { return false; }
};

struct Trio final : PluginGroup {
  PluginGroupBuilder build() const override {
    PluginGroupBuilder builder;
    builder.add(Step<1>{}).add(Step<2>{}).add(Step<3>{});
    return builder;
  }
};

}  // namespace app_framework_test

TARVEN_TYPE_NAME(app_framework_test::Step<1>, "app_framework_test::Step1");
TARVEN_TYPE_NAME(app_framework_test::Step<2>, "app_framework_test::Step2");
TARVEN_TYPE_NAME(app_framework_test::Step<3>, "app_framework_test::Step3");
TARVEN_TYPE_NAME(app_framework_test::Step<4>, "app_framework_test::Step4");
TARVEN_TYPE_NAME(app_framework_test::Step<9>, "app_framework_test::Step9");
TARVEN_TYPE_NAME(app_framework_test::Nesting, "app_framework_test::Nesting");
TARVEN_TYPE_NAME(app_framework_test::Repeatable, "app_framework_test::Repeatable");

namespace app_framework_test {

// Copies the lines; a plug-in that logs must have been built before.
std::vector<std::string> journal(App& app) { return app.world().resource<Journal>().lines; }

TEST(Plugins, EveryFinishRunsAfterEveryBuildInAddOrder) {
  App app;
  app.add_plugins(Step<1>{}).add_plugins(Nesting{}).add_plugins(Step<2>{});
  // The test does not call finish itself: the first update brings it about.
  app.update();
  EXPECT_EQ(journal(app), (std::vector<std::string>{"build 1", "build nesting", "build 9", "build 2", "finish 1",
                                                    "finish 9", "finish 2"}));
  // Nesting is listed before Step9, although Step9 is done building first.
  EXPECT_EQ(app.plugin_names(), (std::vector<std::string>{"app_framework_test::Step1", "app_framework_test::Nesting",
                                                          "app_framework_test::Step9", "app_framework_test::Step2"}));
  EXPECT_TRUE(app.is_plugin_added<Step<9>>());
  EXPECT_FALSE(app.is_plugin_added<Step<3>>());
}

TEST(Plugins, AUniquePluginAddedTwiceIsRefused) {
  App app;
  app.add_plugins(Step<1>{});
  try {
    app.add_plugins(Step<1>{});
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(fault.message(), "Error adding plugin app_framework_test::Step1: plugin was already added in application");
  }
  app.add_plugins(Repeatable{}).add_plugins(Repeatable{});
  // Step1 once and Repeatable twice; the refused second Step1 left no entry.
  EXPECT_EQ(app.plugin_names().size(), 3u);
}

TEST(Plugins, AddPluginIfNotAddsAPluginOfOneTypeNameOnce) {
  App app;
  app_framework::app::add_plugin_if_not(app, Step<1>{"first"});
  // The match goes by type, so the value tagged "second" is dropped without a fault and never
  // built.
  app_framework::app::add_plugin_if_not(app, Step<1>{"second"});
  app_framework::app::add_plugin_if_not(app, Step<2>{});
  EXPECT_EQ(app.plugin_names().size(), 2u);
  EXPECT_EQ(app.world().resource<Journal>().lines, (std::vector<std::string>{"build 1first", "build 2"}));
}

TEST(Plugins, PluginsAreRefusedOnceTheAppHasFinishedBuilding) {
  App app;
  // Finishing by hand closes the app to plug-ins, even with none added and no update run.
  app.finish();
  EXPECT_THROW(app.add_plugins(Step<1>{}), tarven_utils::Fault);
  EXPECT_TRUE(app.plugin_names().empty());
}

TEST(PluginGroups, DisableReplaceAndInsertGiveTheExpectedOrder) {
  App app;
  // Starting from 1, 2, 3: 2 is switched off, 3 is replaced in its place, 4 goes before 1 and 9
  // right after it, giving 4, 1, 9, 3'. No update runs, so the journal has no finish lines.
  app.add_plugins(Trio{}
                      .build()
                      .disable<Step<2>>()
                      .set(Step<3>("'"))
                      .add_before<Step<1>>(Step<4>{})
                      .add_after<Step<1>>(Step<9>{}));
  EXPECT_EQ(journal(app), (std::vector<std::string>{"build 4", "build 1", "build 9", "build 3'"}));
}

TEST(PluginGroups, AddingAMemberAgainMovesItToTheEnd) {
  PluginGroupBuilder builder = Trio{}.build();
  // Step2 is enabled already, so enable changes nothing; the second Step1 takes over from the
  // first instead of doubling it.
  builder.add(Step<1>{}).enable<Step<2>>();
  EXPECT_EQ(builder.enabled_names(),
            (std::vector<std::string>{"app_framework_test::Step2", "app_framework_test::Step3",
                                      "app_framework_test::Step1"}));
}

TEST(PluginGroups, AGroupInsideAGroupAddsItsEnabledMembersInItsOrder) {
  PluginGroupBuilder builder;
  builder.add(Step<4>{}).add(Step<1>{});
  struct WithoutTwo final : PluginGroup {
    PluginGroupBuilder build() const override {
      PluginGroupBuilder trio = Trio{}.build();
      trio.disable<Step<2>>();
      return trio;
    }
  };
  // Step1 is in both groups and appears once in the result.
  builder.add_group(WithoutTwo{}).add(Step<9>{});
  EXPECT_EQ(builder.enabled_names(),
            (std::vector<std::string>{"app_framework_test::Step4", "app_framework_test::Step1",
                                      "app_framework_test::Step3", "app_framework_test::Step9"}));
}

TEST(PluginGroups, EditingAnAbsentMemberFaults) {
  PluginGroupBuilder builder = Trio{}.build();
  // Runs an edit and returns the fault's text. Both returns must deduce one type, hence the
  // std::string around the fallback.
  auto message = [](auto edit) {
    try {
      edit();
    } catch (const tarven_utils::Fault& fault) {
      return fault.message();
    }
    return std::string("no fault");
  };
  EXPECT_EQ(message([&] { builder.disable<Step<4>>(); }), "Cannot disable a plugin that does not exist.");
  EXPECT_EQ(message([&] { builder.set(Step<4>{}); }), "app_framework_test::Step4 does not exist in this PluginGroup");
  // The fault names the missing anchor Step9, not the Step4 to be added.
  EXPECT_EQ(message([&] { builder.add_after<Step<9>>(Step<4>{}); }),
            "Plugin does not exist in group: app_framework_test::Step9.");
  EXPECT_EQ(builder.enabled_names().size(), 3u) << "nothing changed";
}

}  // namespace app_framework_test
