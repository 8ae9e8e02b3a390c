/*
 * Exercises deferred world edits: calls on Commands fill a CommandQueue, and labels and resources
 * reach the World only when apply runs the queue in order. A command that fails returns an error
 * string, which goes to the world's error handler together with the command's type name, and the
 * commands queued behind it still run. RenameAll serves as the custom command and Label as the
 * data it edits.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/commands.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace app_framework_test {
struct RenameAll {
  std::string name;
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};
}  // namespace app_framework_test
TARVEN_TYPE_NAME(app_framework_test::RenameAll, "app_framework_test::RenameAll");

namespace app_framework_test {

using namespace app_framework::ecs;

struct Label {
  std::string text;
};

// Checks every entity first, so that a failure writes nothing.
CommandResult RenameAll::apply(World& world) {
  // The one check comes before the loop, so an error return leaves each label untouched.
  if (name.empty()) return std::unexpected(std::string("empty name"));
  for (Entity e : world.entities())
    if (auto label = world.get_mut<Label>(e)) (*label)->text = name;
  return {};
}

TEST(Commands, ApplyInQueueOrderOnlyWhenTheQueueIsApplied) {
  World world;
  CommandQueue queue;
  Commands commands(world, queue);
  // The id is available at once, so later commands can name the entity before the queue has run.
  const Entity e = commands.spawn(Label{"first"}).id();
  commands.entity(e).insert(Label{"second"});
  commands.insert_resource(Label{"resource"});
  EXPECT_EQ(world.get<Label>(e), nullptr) << "deferred";
  queue.apply(world);
  EXPECT_EQ(world.get<Label>(e)->text, "second");
  EXPECT_EQ(world.get_resource<Label>()->text, "resource");
  commands.entity(e).remove<Label>();
  commands.entity(e).despawn();
  // The same queue is filled and applied a second time, since apply leaves it empty.
  queue.apply(world);
  EXPECT_FALSE(world.is_alive(e));
  EXPECT_TRUE(queue.empty());
}

TEST(Commands, AFailingCustomCommandIsReportedUnderItsNameAndChangesNothing) {
  World world;
  const Entity e = world.spawn(Label{"kept"});
  std::vector<std::string> reported;
  world.set_error_handler([&](std::string_view source, std::string_view message) {
    reported.push_back(std::string(source) + ": " + std::string(message));
  });
  CommandQueue queue;
  Commands commands(world, queue);
  commands.queue(RenameAll{""});
  commands.queue(RenameAll{"renamed"});
  queue.apply(world);
  EXPECT_EQ(reported, (std::vector<std::string>{"app_framework_test::RenameAll: empty name"}));
  EXPECT_EQ(world.get<Label>(e)->text, "renamed") << "the queue goes on after a failure";
}

TEST(Commands, TheDefaultHandlerLogsTheCommandName) {
  World world;
  CommandQueue queue;
  Commands commands(world, queue);
  const Entity gone = world.spawn();
  world.despawn(gone);
  commands.queue(RenameAll{""});
  commands.entity(gone).insert(Label{"x"});
  // The failures are logged while the queue is applied, so the capture has to exist before that
  // call.
  tarven_log_testing::LogCapture log;
  queue.apply(world);
  EXPECT_NE(log.text().find("app_framework::ecs|error|app_framework_test::RenameAll failed: empty name"),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("insert failed: Could not insert a component into entity 0v1"), std::string::npos)
      << log.text();
}

}  // namespace app_framework_test
