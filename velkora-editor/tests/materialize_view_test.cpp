/*
 * Tests turning a declared ViewLeaf into an entity. materialize_view needs the leaf's identity in
 * the view registry and its components in the type registry, spawns the entity and records it in
 * the BindingTable under the leaf's id. A refusal has to come before anything is spawned or bound,
 * so the tests compare the entity count and the table as well as the error text.
 */
#include "velkora_editor/view/materialize_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app_framework/reflect/app_type_registry.hpp"
#include "support/test_views.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor_test {

// Has reflected fields but is never put in the type registry, which leads to the missing
// registration error.
struct Unregistered {
  int value = 0;
  static constexpr auto fields() {
    return std::make_tuple(app_framework::reflect::field("value", &Unregistered::value));
  }
};
// SetUp registers it as a plain type, so the lookup succeeds and the refusal comes one step later,
// for lack of a way to insert it as a component.
struct NotAComponent {
  int value = 0;
  static constexpr auto fields() {
    return std::make_tuple(app_framework::reflect::field("value", &NotAComponent::value));
  }
};

}  // namespace velkora_editor_test

// The names given here are the ones the error messages print.
TARVEN_TYPE_NAME(velkora_editor_test::Unregistered, "velkora_editor_test::Unregistered");
TARVEN_TYPE_NAME(velkora_editor_test::NotAComponent, "velkora_editor_test::NotAComponent");

namespace velkora_editor_test {

namespace ecs = app_framework::ecs;
using velkora_editor::view::BindingTable;
using velkora_editor::view::materialize_view;
using velkora_editor::view::ViewVisibility;
using velkora_editor::workspace::ViewLeaf;

/// An app with the log kind registered and the app type registry made; NotAComponent
/// is known as a type only.
class Materialize : public ::testing::Test {
 protected:
  // TestViewport is deliberately left out of the view registry, which makes it the unknown
  // identity in the tests below.
  void SetUp() override {
    velkora_editor::view::register_view<TestLog>(app);
    app_framework::reflect::init_type_registry(app.world()).write().registry.register_type<NotAComponent>();
  }
  // Each call makes a new view with an id of its own, so two leaves from here can be bound in the
  // same table.
  ViewLeaf log_leaf() { return *velkora_editor::view::new_view<TestLog>().leaf(); }

  app_framework::app::App app;
  BindingTable bindings;
};

// The three cases follow the checks inward: the view's identity, then the component's
// registration, then its ability to be inserted.
TEST_F(Materialize, EachRefusalNamesItsCauseAndSpawnsNothing) {
  struct Case {
    const char* name;
    ViewLeaf leaf;
    std::string text;
  };
  ViewLeaf viewport = *velkora_editor::view::new_view<TestViewport>().leaf();
  ViewLeaf unregistered = log_leaf();
  unregistered.components.insert(Unregistered{});
  ViewLeaf not_component = log_leaf();
  not_component.components.insert(NotAComponent{});
  const Case cases[] = {
      {"unknown identity", viewport, "View identity `builtin::viewport` is not registered"},
      {"unregistered type", unregistered, "View Component `velkora_editor_test::Unregistered` is not registered"},
      {"no component reflection", not_component,
       "View Component `velkora_editor_test::NotAComponent` does not provide ReflectComponent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted afresh for each case, so an entity left behind by a refused leaf would show up in
    // that case and not in a later one.
    const std::size_t entities = app.world().entity_count();
    const auto made = materialize_view(c.leaf, app.world(), bindings);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), c.text);
    EXPECT_EQ(app.world().entity_count(), entities);
    EXPECT_TRUE(bindings.empty());
  }
}

TEST_F(Materialize, AnEmptyListGivesAVisibleEntityAndADeclaredVisibilityIsKept) {
  const ViewLeaf plain = log_leaf();
  const auto entity = materialize_view(plain, app.world(), bindings);
  ASSERT_TRUE(entity) << entity.error().message();
  // The leaf declares no components, so this visibility is a default added by materialize_view.
  // ViewActive gets no such default.
  EXPECT_EQ(*app.world().get<ViewVisibility>(*entity), ViewVisibility{true});
  EXPECT_FALSE(app.world().has<velkora_editor::view::ViewActive>(*entity));
  EXPECT_EQ(bindings.at(plain.id), *entity);

  ViewLeaf hidden = log_leaf();
  // The default of true must not overwrite a declared false, or hidden views would appear when a
  // layout is loaded.
  hidden.components.insert(ViewVisibility{false});
  hidden.components.insert(velkora_editor::view::ViewHovered{});
  const auto second = materialize_view(hidden, app.world(), bindings);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*app.world().get<ViewVisibility>(*second), ViewVisibility{false});
  EXPECT_TRUE(app.world().has<velkora_editor::view::ViewHovered>(*second));
}

TEST_F(Materialize, ASecondCallIsRefusedUntilTheEntityIsGone) {
  const ViewLeaf leaf = log_leaf();
  const ecs::Entity first = *materialize_view(leaf, app.world(), bindings);
  const std::size_t entities = app.world().entity_count();
  const auto again = materialize_view(leaf, app.world(), bindings);
  ASSERT_FALSE(again);
  EXPECT_EQ(app.world().entity_count(), entities) << "nothing spawned";
  EXPECT_EQ(again.error().message(),
            fmt::format("ViewId `{}` is already bound to {}", leaf.id.get(), ecs::to_string(first)));
  EXPECT_EQ(again.error().debug_text(),
            fmt::format("AlreadyMaterialized {{ id: ViewId({}), entity: {} }}", leaf.id.get(), ecs::to_string(first)));
  // The world knows nothing of the table, so the binding to `first` stays behind. The next call
  // has to see that the entity is dead and replace the entry, not refuse as it did above.
  app.world().despawn(first);
  const auto rebound = materialize_view(leaf, app.world(), bindings);
  ASSERT_TRUE(rebound) << rebound.error().message();
  EXPECT_NE(*rebound, first);
  EXPECT_EQ(bindings.at(leaf.id), *rebound);
}

// debug_text names the error's case and its data, while message is the sentence for a reader; both
// forms are fixed text.
TEST_F(Materialize, ErrorsDebugAsTheirCases) {
  ViewLeaf viewport = *velkora_editor::view::new_view<TestViewport>().leaf();
  EXPECT_EQ(materialize_view(viewport, app.world(), bindings).error().debug_text(),
            "UnknownIdentity(ViewIdentity(builtin::viewport))");
  ViewLeaf unregistered = log_leaf();
  unregistered.components.insert(Unregistered{});
  EXPECT_EQ(materialize_view(unregistered, app.world(), bindings).error().debug_text(),
            "MissingTypeRegistration { component: \"velkora_editor_test::Unregistered\" }");
}

// A leaf without components needs no lookup, so it works in a world that has no type registry.
TEST(MaterializeWithoutTypeRegistry, OnlyADeclarationWithoutComponentsMaterialises) {
  app_framework::app::App app;
  velkora_editor::view::register_view<TestLog>(app);
  BindingTable bindings;
  EXPECT_TRUE(materialize_view(*velkora_editor::view::new_view<TestLog>().leaf(), app.world(), bindings));
  ViewLeaf visible = *velkora_editor::view::new_view<TestLog>().leaf();
  // Even the editor's own marker has to be looked up once it is declared, and a missing registry
  // is reported like a missing registration.
  visible.components.insert(ViewVisibility{true});
  const auto refused = materialize_view(visible, app.world(), bindings);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "View Component `velkora_editor::view::ViewVisibility` is not registered");
}

TEST(ViewMarkers, TheStaticListRegistersTheFourAsComponents) {
  app_framework::ecs::World world;
  // Nothing registers the markers by hand here: creating the registry is enough to bring them in.
  const auto types = app_framework::reflect::init_type_registry(world).read();
  for (const char* path : {"velkora_editor::view::ViewVisibility", "velkora_editor::view::ViewActive",
                           "velkora_editor::view::ViewHovered", "velkora_editor::view::ViewInputOwner"}) {
    const auto* registration = types.registry.get_by_path(path);
    ASSERT_NE(registration, nullptr) << path;
    // insert_component is what a declared component needs in order to be placed on an entity;
    // without it materialize_view would refuse the marker as it refuses NotAComponent.
    EXPECT_TRUE(registration->insert_component) << path;
  }
  EXPECT_NE(types.registry.get_by_path("bool"), nullptr);

  app_framework::reflect::TypeRegistry explicit_registry;
  velkora_editor::view::register_view_markers(explicit_registry);
  // Five, where the list above names four markers, so this fresh registry ends up with one further
  // type.
  EXPECT_EQ(explicit_registry.size(), 5u);
  EXPECT_TRUE(explicit_registry.get(typeid(velkora_editor::view::ViewInputOwner))->insert_component);
}

}  // namespace velkora_editor_test
