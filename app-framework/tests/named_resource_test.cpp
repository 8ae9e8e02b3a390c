/*
 * Checks that asking for an absent resource faults with the type's registered name, by reference
 * and by scope alike, and that both give the value once it is inserted.
 */
#include <string>

#include <gtest/gtest.h>

#include "app_framework/ecs/named_resource.hpp"
#include "tarven_testing/fault_message.hpp"

namespace app_framework_test {

struct Gauge {
  int value = 0;
};

}  // namespace app_framework_test

// The name is registered at global scope, so the namespace closes before it and reopens after it.
TARVEN_TYPE_NAME(app_framework_test::Gauge, "app_framework_test::Gauge");

namespace app_framework_test {

using app_framework::ecs::World;

TEST(NamedResource, FaultsNameTheMissingTypeAndFindAPresentOne) {
  World world;
  EXPECT_EQ(fault_message([&] { app_framework::ecs::named_resource<Gauge>(world); }),
            "Resource does not exist: app_framework_test::Gauge");
  EXPECT_EQ(fault_message([&] {
              app_framework::ecs::named_resource_scope<Gauge>(world, [](World&, auto) {});
            }),
            "Resource does not exist: app_framework_test::Gauge");
  world.insert_resource(Gauge{3});
  EXPECT_EQ(app_framework::ecs::named_resource<Gauge>(world).value, 3);
  const int seen = app_framework::ecs::named_resource_scope<Gauge>(world, [](World& w, auto gauge) {
    EXPECT_FALSE(w.contains_resource<Gauge>()) << "lent out while the scope runs";
    return gauge->value;
  });
  EXPECT_EQ(seen, 3);
  // The scope ends by putting the lent resource back.
  EXPECT_TRUE(world.contains_resource<Gauge>());
}

}  // namespace app_framework_test
