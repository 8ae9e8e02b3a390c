#include "tarvensim_core/anyset/any_set.hpp"

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "store_test_types.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvensim_core/plugin/foreign_module.hpp"

namespace {

using namespace store_test;
using Modules = tarvensim_core::anyset::AnySet<Module>;

TEST(AnySet, EmptyStoreHasNothing) {
  Modules store;
  EXPECT_EQ(fault_message([&] { (void)store.get<Gravity>(); }),
            "Data not found: \"tarvensim_core::model::tests::Gravity\"");
  EXPECT_EQ(store.try_get<Gravity>(), nullptr);
  EXPECT_EQ(store.try_get_mut<Gravity>(), nullptr);
  EXPECT_FALSE(store.contains<Gravity>());
  EXPECT_EQ(store.remove<Gravity>(), nullptr);
  EXPECT_TRUE(std::as_const(store).iter().empty());
  EXPECT_TRUE(store.iter_mut().empty());
  EXPECT_EQ(store.len(), 0u);
}

TEST(AnySet, StoresOneObjectPerTypeAndFindsItByType) {
  Modules store;
  store.insert(Gravity(-3.0f));
  store.insert(Timestep(0.01f));
  EXPECT_EQ(store.get<Gravity>().z, -3.0f);
  EXPECT_EQ(store.try_get<Timestep>()->dt, 0.01f);
  store.try_get_mut<Gravity>()->z = -1.0f;
  EXPECT_EQ(store.get<Gravity>().z, -1.0f);
  EXPECT_TRUE(store.contains<Timestep>());
  EXPECT_EQ(store.len(), 2u);

  std::set<const Module*> seen;
  for (const Module& module : std::as_const(store).iter()) seen.insert(&module);
  EXPECT_EQ(seen, (std::set<const Module*>{&store.get<Gravity>(), &store.get<Timestep>()}));
  for (Module& module : store.iter_mut()) {
    if (auto* gravity = module.as_any_mut().downcast<Gravity>()) gravity->z = 0.0f;
  }
  EXPECT_EQ(store.get<Gravity>().z, 0.0f);
}

TEST(AnySet, GenericModulesAreDistinctTypesWithTheirArgumentsInTheName) {
  Modules store;
  store.insert(GenericPluginSet<ConstraintPlugin>{});
  store.insert(GenericPluginSet<ImplicitDampingForcePlugin>{});
  EXPECT_EQ(store.len(), 2u);
  Modules empty;
  EXPECT_EQ(fault_message([&] { (void)empty.get<GenericPluginSet<ConstraintPlugin>>(); }),
            "Data not found: \"tarvensim_core::pipeline::plugin_set::GenericPluginSet<dyn "
            "tarvensim_core::pipeline::constraints::plugin::ConstraintPlugin>\"");
}

TEST(AnySet, InsertOfAStoredTypeFaultsAndKeepsTheFirstValue) {
  Modules store;
  store.insert(Gravity(-2.0f));
  EXPECT_EQ(fault_message([&] { store.insert(Gravity(-5.0f)); }),
            "data already exists tarvensim_core::model::tests::Gravity");
  EXPECT_EQ(store.get<Gravity>().z, -2.0f);
  EXPECT_EQ(store.len(), 1u);
}

TEST(AnySet, InsertFaultsWhenTheObjectReportsAnotherTypesIdentity) {
  Modules store;
  const std::string message = fault_message([&] { store.insert(Heavier{}); });
  EXPECT_TRUE(message.starts_with("assertion `left == right` failed")) << message;
  EXPECT_EQ(store.len(), 0u);
}

TEST(AnySet, InsertBoxedReplacesAndDestroysTheStoredObject) {
  int live = 0;
  Modules store;
  store.insert(Counted(1, &live));
  store.insert_boxed(std::make_unique<Counted>(2, &live));
  EXPECT_EQ(live, 1);
  EXPECT_EQ(store.get<Counted>().tag, 2);
  EXPECT_EQ(store.len(), 1u);
}

TEST(AnySet, RemoveTakesTheObjectOutAndInsertBoxedPutsItBack) {
  Modules store;
  store.insert(Gravity(-4.0f));
  EXPECT_EQ(store.remove<Timestep>(), nullptr);
  EXPECT_EQ(store.len(), 1u);

  std::unique_ptr<Module> taken = store.remove<Gravity>();
  ASSERT_NE(taken, nullptr);
  const Module* object = taken.get();
  EXPECT_FALSE(store.contains<Gravity>());
  store.insert_boxed(std::move(taken));
  EXPECT_EQ(static_cast<const Module*>(&store.get<Gravity>()), object);
  EXPECT_EQ(store.get<Gravity>().z, -4.0f);
}

TEST(AnySet, CopyHoldsIndependentObjectsUnderTheSameKeys) {
  int live = 0;
  Modules source;
  source.insert(Gravity(-9.0f));
  source.insert(Counted(7, &live));
  Modules copy = source;
  EXPECT_EQ(live, 2);
  EXPECT_EQ(copy.len(), 2u);
  copy.try_get_mut<Gravity>()->z = 1.0f;
  EXPECT_EQ(source.get<Gravity>().z, -9.0f);
  EXPECT_EQ(copy.get<Counted>().tag, 7);
  EXPECT_EQ(Modules(Modules{}).len(), 0u);
}

TEST(AnySet, AnEntryWhoseObjectIsNotOfItsKeysTypeFailsTheDowncast) {
  Modules store;
  store.insert_boxed(std::make_unique<Impostor<Gravity>>());
  EXPECT_TRUE(store.contains<Gravity>());
  EXPECT_EQ(fault_message([&] { (void)store.get<Gravity>(); }), "downcast failed");
  EXPECT_EQ(fault_message([&] { (void)store.try_get<Gravity>(); }), "downcast failed");
  EXPECT_EQ(fault_message([&] { (void)store.try_get_mut<Gravity>(); }), "downcast failed");
}

/// An asset of the runtime library's asset sets, which cannot derive from Module.
struct Field {
  std::optional<std::string> name() const { return label; }
  std::optional<std::string> label;
};

}  // namespace

TARVEN_TYPE_NAME(Field, "tarvensim_core::model::hfield::HField");

namespace {

TEST(AnySet, ValuesOfForeignTypesAreStoredAsThemselves) {
  using Fields = tarven_utils::asset::AssetSet<Field>;
  Modules store;
  store.insert(Fields({Field{"floor"}, Field{"ramp"}}));
  EXPECT_EQ(store.get<Fields>().index_of("ramp"), 1u);
  Modules copy = store;
  EXPECT_EQ(copy.get<Fields>().len(), 2u);
  EXPECT_EQ(fault_message([&] { store.insert(Fields{}); }),
            "data already exists tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>");
}

}  // namespace
