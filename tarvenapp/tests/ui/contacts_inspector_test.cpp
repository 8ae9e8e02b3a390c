// The contacts panel: force lines of the first world, the disabled notice, and nothing
// for a world without contact data.

#include "tarvenapp/ui/contacts/contacts_inspector.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/panel_app.hpp"
#include "support/panel_models.hpp"
#include "support/sim_state.hpp"
#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvenapp::ui::contacts {
namespace {

using tarvensim_collision::low::data::ContactData;
using tarvensim_collision::low::data::ContactReport;
using velkora_editor::editor::PlayState;

TEST(ContactsInspector, AForceLineHasThreeDecimalsPerComponent) {
  // The components are rounded to a fixed three decimals and joined without spaces: 0.0004 becomes
  // 0.000.
  EXPECT_EQ(contact_force_text({1.0f, -2.5f, 0.0004f}), "force:(1.000,-2.500,0.000)");
}

TEST(ContactsInspector, AWorldShowsNothingWithoutContactDataTheNoticeWithoutForcesAndOneLinePerForce) {
  tarvensim_core::data::InstanceState state;
  EXPECT_EQ(contact_lines(state).kind, ContactLines::Kind::Nothing);
  ContactData contacts;
  // Contacts alone are not enough for force lines: with three contacts but no report, the state
  // still counts as disabled.
  contacts.set.contacts.resize(3);
  state.insert(std::move(contacts));
  EXPECT_EQ(contact_lines(state).kind, ContactLines::Kind::Disabled);
  state.insert(ContactReport{});
  EXPECT_EQ(contact_lines(state).kind, ContactLines::Kind::Disabled) << "a report without forces";
  // The lines come from the first vector of the pair, one for each of its entries, so the expected
  // z values are 1 and 2.
  state.try_get_mut<ContactReport>()->forces.emplace(std::vector<Eigen::Vector3f>{{0, 0, 1}, {0, 0, 2}},
                                                     std::vector<Eigen::Vector3f>(2));
  const ContactLines shown = contact_lines(state);
  EXPECT_EQ(shown.kind, ContactLines::Kind::Forces);
  EXPECT_EQ(shown.lines, (std::vector<std::string>{"force:(0.000,0.000,1.000)", "force:(0.000,0.000,2.000)"}))
      << "three contacts, two forces: two lines";
}

TEST(ContactsInspector, TheRestingBoxsContactForcesCarryItsWeight) {
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(tarvenapp_test::panel_model("box_on_plane.xml")),
                               tarvenapp_test::editor(PlayState::Playing, false), std::make_shared<ContactsInspector>());
  // The frames serve two ends: the panel has to be drawn for the report to be on, and the box
  // needs time to settle before its forces balance its weight.
  for (int i = 0; i < 50; ++i) app.app.update();
  const auto& state = app.sim().instances.instances[0].state;
  const auto& forces = state.get<ContactReport>().forces;
  // Fatal, because `forces` is dereferenced below.
  ASSERT_TRUE(forces.has_value()) << "drawing the panel switched the report on";
  const std::size_t contacts = state.get<ContactData>().set.contacts.size();
  // Without contacts the sum below would stay 0 and say nothing about the forces.
  ASSERT_GT(contacts, 0u);
  // At rest the normal forces of the floor on the 1 kg box add up to m·g.
  float up = 0.0f;
  // The force list is indexed by contact, so entry i belongs to contact i. The sum is compared by
  // its absolute value, which leaves open the direction in which the forces are reported.
  for (std::size_t i = 0; i < contacts; ++i) up += forces->first[i].z();
  EXPECT_NEAR(std::abs(up), 9.81f, 0.1f);
  // Position 0 means that the text starts with a force line, with no heading before it.
  EXPECT_EQ(app.frame().text.find("force:("), 0u);
  EXPECT_NE(app.frame().text.find("--------------------------------"), std::string::npos) << "the separator";
  EXPECT_EQ(tarvenapp_test::count_of(app.frame().text, "force:("), static_cast<int>(contacts));
}

TEST(ContactsInspector, WithContactsDisabledThePanelSaysSo) {
  // The box has a half size of 0.1 and its centre at height 0.1, so it touches the plane from the
  // start; the missing forces are due to the flag and not to a gap.
  auto model = tarvenapp_test::mjcf_model(R"(<mujoco><option><flag contact="disable"/></option><worldbody>
      <geom type="plane" size="2 2 0.1"/><body pos="0 0 0.1"><freejoint/><geom type="box" size="0.1 0.1 0.1"/>
      </body></worldbody></mujoco>)");
  tarvenapp_test::PanelApp app(tarvenapp_test::sim_of(std::move(model)), tarvenapp_test::editor(PlayState::Playing, false),
                               std::make_shared<ContactsInspector>());
  // The world is playing, so the notice has to hold while steps are taken as well, not just in the
  // first frame.
  for (int i = 0; i < 3; ++i) app.app.update();
  EXPECT_EQ(app.frame().text, "Contact force computation is disabled\n--------------------------------\n\n")
      << "the notice, then the separator";
}

}  // namespace
}  // namespace tarvenapp::ui::contacts
