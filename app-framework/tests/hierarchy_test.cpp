/*
 * Checks what an ECS world keeps in step by itself: child lists with the parent links they mirror,
 * components with those they require, and a resource lent to a callback. Each test builds its own
 * world and changes it through ordinary world calls. Child lists are only read here, never
 * written, so they show the world's own bookkeeping.
 */
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/name.hpp"

namespace {

using namespace app_framework::ecs;
using namespace app_framework::transform;

struct Visible {
  bool operator==(const Visible&) const = default;
};
// Inserting a `Sprite` brings in each type listed in `Required` that the entity lacks,
// default-constructed.
struct Sprite {
  using Required = std::tuple<Visible, Name>;
};

// Gives an empty list for an entity without `Children`, so tests that care whether the component
// itself is gone ask `has` instead.
std::vector<Entity> children_of(const World& world, Entity parent) {
  const Children* c = world.get<Children>(parent);
  return c ? c->entities : std::vector<Entity>{};
}

TEST(Hierarchy, ChildOfAndChildrenStayConsistent) {
  World world;
  const Entity a = world.spawn();
  const Entity b = world.spawn();
  const Entity x = world.spawn(ChildOf{a});
  const Entity y = world.spawn(ChildOf{a});
  EXPECT_EQ(children_of(world, a), (std::vector<Entity>{x, y}));
  // Inserting a second `ChildOf` replaces the first, so `x` has to leave the list of `a` as it
  // joins that of `b`.
  world.insert(x, ChildOf{b});
  EXPECT_EQ(children_of(world, a), (std::vector<Entity>{y}));
  EXPECT_EQ(children_of(world, b), (std::vector<Entity>{x}));
  world.remove<ChildOf>(y);
  EXPECT_FALSE(world.has<Children>(a)) << "an empty list goes";
  EXPECT_TRUE(world.is_alive(y));
  world.despawn(x);
  EXPECT_FALSE(world.has<Children>(b));
}

TEST(Hierarchy, RefusedParentsChangeNothing) {
  World world;
  const Entity root = world.spawn();
  const Entity child = world.spawn(ChildOf{root});
  const Entity grandchild = world.spawn(ChildOf{child});
  const Entity gone = world.spawn();
  world.despawn(gone);
  // `grandchild` is already below `root`, so this link would close a cycle. The next two try an
  // entity as its own parent and a parent that is dead.
  EXPECT_THROW(world.insert(root, ChildOf{grandchild}), tarven_utils::Fault);
  EXPECT_THROW(world.insert(root, ChildOf{root}), tarven_utils::Fault);
  EXPECT_THROW(world.insert(child, ChildOf{gone}), tarven_utils::Fault);
  // A refused insert must leave neither a half-made link nor a lost one: `child` still hangs under
  // `root`.
  EXPECT_FALSE(world.has<ChildOf>(root));
  EXPECT_EQ(world.get<ChildOf>(child)->parent, root);
  EXPECT_EQ(children_of(world, root), (std::vector<Entity>{child}));
}

TEST(Hierarchy, DespawningARootDespawnsItsSubtree) {
  World world;
  const Entity keep = world.spawn();
  const Entity root = world.spawn(ChildOf{keep});
  const Entity a = world.spawn(ChildOf{root});
  const Entity a1 = world.spawn(ChildOf{a});
  const Entity a2 = world.spawn(ChildOf{a});
  const Entity b = world.spawn(ChildOf{root});
  // Depth first: the children of `a` come before its sibling `b`, and `root` itself is left out.
  EXPECT_EQ(descendants(world, root), (std::vector<Entity>{a, a1, a2, b}));
  int detached = 0;
  add_observer<OnRemove<ChildOf>>(world, [&](const Trigger<OnRemove<ChildOf>>&, Commands&) { ++detached; });
  world.despawn(root);
  for (Entity e : {root, a, a1, a2, b}) EXPECT_FALSE(world.is_alive(e)) << to_string(e);
  EXPECT_TRUE(world.is_alive(keep));
  EXPECT_FALSE(world.has<Children>(keep));
  // One removal for each of the five despawned entities, `root` included because it hung under
  // `keep`.
  EXPECT_EQ(detached, 5);
  EXPECT_EQ(world.entity_count(), 1u);
}

TEST(RequiredComponents, AreInsertedWhenMissingAndKeptWhenPresent) {
  World world;
  const Entity plain = world.spawn(Sprite{});
  EXPECT_TRUE(world.has<Visible>(plain));
  EXPECT_EQ(world.get<Name>(plain)->value, "");
  const Entity named = world.spawn(Name{"kept"}, Sprite{});
  EXPECT_EQ(world.get<Name>(named)->value, "kept");
}

TEST(ResourceScope, TakesTheResourceOutAndPutsItBackAlsoWhenTheCallThrows) {
  World world;
  world.insert_resource(Name{"r"});
  // During the call the resource is out of the world and reachable only through `name`. The
  // callback's result is passed on.
  const int seen = world.resource_scope<Name>([](World& w, Mut<Name> name) {
    EXPECT_FALSE(w.contains_resource<Name>());
    name->value += "!";
    return 3;
  });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(world.resource<Name>().value, "r!");
  // The change made before the throw survives: the resource goes back as the callback left it, not
  // as it was.
  EXPECT_THROW(world.resource_scope<Name>([](World&, Mut<Name> name) {
    name->value = "thrown";
    throw std::runtime_error("boom");
  }),
               std::runtime_error);
  EXPECT_EQ(world.resource<Name>().value, "thrown");
  // No `Visible` resource was ever inserted, so there is nothing to lend.
  EXPECT_THROW(world.resource_scope<Visible>([](World&, Mut<Visible>) {}), tarven_utils::Fault);
}

}  // namespace
