/*
 * Checks a model's typed module store together with the uid that marks its state. Uids come from
 * one process-wide counter, and adding a module to a model with an identity gives that model the
 * next one, while edits through references leave it alone. Scopes lend modules out and put them
 * back through the same renewal, and a clone gets a uid of its own. Because the counter is shared,
 * the tests mostly compare against its value read beforehand instead of fixed numbers.
 */
#include "tarvensim_core/model/model.hpp"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "store_test_types.hpp"
#include "tarvensim_core/model/model_uid.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace {

using namespace store_test;
using tarvensim_core::model::Model;
using tarvensim_core::model::ModelUid;
using tarvensim_core::model::NEXT_MODEL_UID;
using tarvensim_core::query::query;

std::uint64_t uid_of(const Model& model) { return model.store().get<ModelUid>().value; }

/// The uid the next draw will give.
std::uint64_t next_uid() { return NEXT_MODEL_UID.load(); }

TEST(Model, FirstModelOfAProcessEndsWithUidSix) {
  // ctest runs each case in a fresh process; a run of the whole binary does not.
  if (next_uid() != 1) GTEST_SKIP() << "uids were drawn before in this process";
  // One draw for the identity, one renewal for it and one per default module.
  Model model = Model::default_model();
  // The counter starts at 1: the identity draws 1, its own insertion renews it to 2, and four
  // default modules take it to 6. Gravity then draws 7, and the second model uses up 8 to 13.
  EXPECT_EQ(uid_of(model), 6u);
  model.add_module(Gravity());
  EXPECT_EQ(uid_of(model), 7u);
  EXPECT_EQ(uid_of(Model::default_model()), 13u);
}

TEST(Model, NewModelHoldsItsIdentityAndTheDefaultModules) {
  const std::uint64_t before = next_uid();
  Model model = Model::default_model();
  EXPECT_EQ(model.store().len(), 5u);
  EXPECT_EQ(uid_of(model), before + 5);
  EXPECT_EQ(next_uid(), before + 6);
  // The options are not among the default modules, so asking for them faults instead of giving
  // defaults.
  EXPECT_EQ(fault_message([&] { (void)query<const tarvensim_core::model::options::Options&>(model.store()); }),
            "Type not found: \"tarvensim_core::model::options::Options\"");
}

TEST(Model, AddModuleRenewsTheUidAndInPlaceChangesDoNot) {
  Model model = Model::default_model();
  Gravity& stored = model.add_module(Gravity(-1.0f));
  EXPECT_EQ(&stored, &model.store().get<Gravity>());
  // The model holds the latest uid drawn, so the addition drew its uid last.
  EXPECT_EQ(uid_of(model), next_uid() - 1);

  const std::uint64_t uid = uid_of(model);
  // Three ways to write in place: the reference from the addition, a mutable lookup and a query.
  // None draws a uid, so code that compares uids does not notice such edits.
  stored.z = -2.0f;
  model.store_mut().try_get_mut<Gravity>()->z = -3.0f;
  query<Gravity&>(model.store_mut()).z = -4.0f;
  EXPECT_EQ(uid_of(model), uid);

  // A second module of the same type is refused; the stored value (−4) and the uid both survive
  // the failed call.
  EXPECT_EQ(fault_message([&] { model.add_module(Gravity(-5.0f)); }),
            "data already exists tarvensim_core::model::tests::Gravity");
  EXPECT_EQ(model.store().get<Gravity>().z, -4.0f);
  EXPECT_EQ(uid_of(model), uid);
}

TEST(Model, ModuleScopeTakesModulesOutAndPutsThemBack) {
  Model model = Model::default_model();
  model.add_module(Gravity(-9.0f));
  model.add_module(Timestep(0.01f));
  model.add_module(LinkCount(2));
  std::uint64_t uid_in_scope = 0;
  // The named modules leave the store for the length of the callback, so it can change them and
  // the rest of the model at once without both reaching the same object.
  model.module_scope_mut<Gravity, Timestep>([&](Gravity& gravity, Timestep& timestep, Model& rest) {
    EXPECT_FALSE(rest.store().contains<Gravity>());
    EXPECT_FALSE(rest.store().contains<Timestep>());
    EXPECT_TRUE(rest.store().contains<LinkCount>());
    gravity.z = -1.0f;
    timestep.dt = 0.5f;
    // Succeeds only because Gravity is out of the store at this point; otherwise it would fault as
    // a duplicate.
    rest.add_module(Gravity(7.0f));  // replaced by the taken one when the scope ends
    uid_in_scope = uid_of(rest);
  });
  // The value edited in the scope (−1) wins over the 7 added to the rest.
  EXPECT_EQ(model.store().get<Gravity>().z, -1.0f);
  EXPECT_EQ(model.store().get<Timestep>().dt, 0.5f);
  EXPECT_EQ(model.store().len(), 8u);  // the five default modules and the three added
  // One renewal per put-back, after the scope's own addition.
  EXPECT_EQ(uid_of(model), uid_in_scope + 2);
  // Two put-backs after uid_in_scope draw +1 and +2, which leaves +3 as the next uid.
  EXPECT_EQ(next_uid(), uid_in_scope + 3);
}

TEST(Model, ModuleScopeFaultsOnAModuleTheModelLacks) {
  Model model = Model::default_model();
  model.add_module(Gravity());
  bool called = false;
  EXPECT_EQ(fault_message([&] { model.module_scope_mut<Gravity, Timestep>([&](Gravity&, Timestep&, Model&) {
              called = true;
            }); }),
            "module of type tarvensim_core::model::tests::Timestep not found in the model");
  // The missing Timestep is found before the callback runs, though Gravity is present.
  EXPECT_FALSE(called);
}

TEST(Model, CloneCopiesEveryModuleUnderAFreshUid) {
  Model source = Model::default_model();
  source.add_module(Gravity(-9.0f));
  const std::uint64_t source_uid = uid_of(source);
  Model copy = source.clone();
  EXPECT_EQ(uid_of(source), source_uid);
  EXPECT_GT(uid_of(copy), source_uid);
  EXPECT_EQ(uid_of(copy), next_uid() - 1);
  EXPECT_EQ(copy.store().len(), source.store().len());
  // Editing the copy must not reach the source, so the modules are copied and not shared.
  copy.store_mut().try_get_mut<Gravity>()->z = 0.0f;
  EXPECT_EQ(source.store().get<Gravity>().z, -9.0f);
}

TEST(Model, ModulesListTheirPerWorldData) {
  Model model = Model::default_model();
  model.add_module(LinkCount(3));
  EXPECT_TRUE(model.store().get<ModelUid>().on_require_data_plugins(model).empty());
  auto records = model.store().get<LinkCount>().on_require_data_plugins(model);
  // Stops the test here on a wrong count, since the lines below index records[0].
  ASSERT_EQ(records.size(), 1u);
  ASSERT_NE(records[0]->as_any().downcast<LinkState>(), nullptr);
  EXPECT_EQ(records[0]->as_any().downcast<LinkState>()->links, 3);
}

TEST(Model, AnIdentityEntryThatIsNoModelUidFailsTheDowncast) {
  Model model;
  // Stores an entry under ModelUid's key whose concrete type is another. The lookup by key
  // succeeds, so the fault comes from the checked downcast when the addition goes to renew the
  // identity.
  model.store_mut().insert_boxed(std::make_unique<Impostor<ModelUid>>());
  EXPECT_EQ(fault_message([&] { model.add_module(Gravity()); }), "downcast failed");

  Model scoped;
  scoped.store_mut().insert_boxed(std::make_unique<Impostor<Gravity>>());
  EXPECT_EQ(fault_message([&] { scoped.module_scope_mut<Gravity>([](Gravity&, Model&) {}); }), "downcast failed");
}

// A default-constructed model has no identity entry to renew; adding a module still works and
// leaves the counter untouched.
TEST(Model, AModelWithoutIdentityDrawsNoUid) {
  Model model;
  const std::uint64_t before = next_uid();
  model.add_module(Gravity());
  EXPECT_EQ(next_uid(), before);
}

}  // namespace
