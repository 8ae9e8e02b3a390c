// The actuator model builder on compiled worlds: modules, lists, numbering, errors,
// warnings, plug-ins and stages.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "actuator_world.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/body_map/body2actuators.hpp"
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator.hpp"
#include "tarvensim_actuator/low/activation/update_activation.hpp"
#include "tarvensim_actuator/low/model/general_params.hpp"
#include "tarvensim_actuator/low/pipeline/actuator_plugins.hpp"
#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace {

using namespace actuator_world;
using tarvensim_actuator::apparent::ApparentActuatorSet;
using tarvensim_actuator::body_map::Body2Actuators;
using tarvensim_actuator::builtin::targets::joint::JointActuatorSpec;
using tarvensim_actuator::low::model::LowActuatorModel;
using tarvensim_actuator::low::model::LowActuatorMutableParamsSet;
using tarvensim_actuator::low::model::target_kind_of;
using tarvensim_core::anyset::type_id;
using Graph = tarvensim_core::pipeline::StepGraph;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The hinge inherits zero gravity from single_joint and starts at rest, so a world whose actuators
// do nothing keeps a velocity of exactly zero.
vsd::World hinge_world(std::vector<act::Actuator> actuators) {
  vsd::World world = single_joint(JointType::Revolute, Eigen::Vector3f::UnitZ());
  world.actuators = std::move(actuators);
  return world;
}

bool has_stage(const Graph& graph, tarvensim_core::anyset::TypeId stage) { return graph.index().contains(stage); }

// Looks at direct dependencies only, not at chains through other stages. Nodes refer to each other
// by graph index, so both type ids are translated first, and at() throws if either stage is
// absent. Check has_stage beforehand when a stage is optional.
bool depends_on(const Graph& graph, tarvensim_core::anyset::TypeId stage, tarvensim_core::anyset::TypeId dependency) {
  const auto* node = graph.nodes().get(graph.index().at(stage));
  return node->dependencies.contains(graph.index().at(dependency));
}

// The reference points into the model's store, so the model has to outlive it.
const Graph& step_graph(const Model& model) { return model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph; }

TEST(ActuatorModelBuilder, WorldWithoutActuators) {
  // The builder leaves its records in the store even when there is nothing to build, so other code
  // can fetch them without asking whether the world has actuators.
  Sim sim(hinge_world({}));
  const auto& store = sim.model.store();
  const auto& low = store.get<LowActuatorModel>();
  EXPECT_TRUE(low.low_actuators.empty());
  EXPECT_TRUE(low.groups.empty());
  EXPECT_TRUE(low.enabled);
  EXPECT_EQ(low.handlers.size(), 3u);  // joint, tendon and adhesion
  EXPECT_TRUE(store.get<LowActuatorMutableParamsSet>().params.empty());
  EXPECT_TRUE(store.get<ApparentActuatorSet>().actuators.empty());
  EXPECT_TRUE(store.get<Body2Actuators>().indices.empty());
  EXPECT_TRUE(sim.data().ctrls.empty());
  EXPECT_TRUE(sim.data().activations.empty());
  EXPECT_TRUE(sim.data().joint_constraint_impulses.empty());

  // The set may hold plug-ins from other builders too, so the test searches by type id instead of
  // expecting a position or a count.
  const auto& explicit_set = store.get<tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet>();
  EXPECT_TRUE(std::ranges::any_of(explicit_set.plugins, [](const auto& p) {
    return p->type_id() == type_id<tarvensim_actuator::low::pipeline::BuildExplicitActuatorForces>();
  }));
  const auto& damping_set = store.get<tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingForcePluginSet>();
  EXPECT_TRUE(std::ranges::any_of(damping_set.plugins, [](const auto& p) {
    return p->type_id() == type_id<tarvensim_actuator::low::pipeline::BuildImplicitActuatorDamping>();
  }));

  const Graph& graph = step_graph(sim.model);
  EXPECT_TRUE(depends_on(graph, type_id<tarvensim_core::pipeline::implicit_damping_force::BuildImplicitDampingForce>(),
                         type_id<tarvensim_core::pipeline::inertia_force::ComputeInertiaMatrixBiasForce>()));
  // Activation stages are added on demand, whereas the two force plug-ins are registered
  // regardless of the actuators.
  EXPECT_FALSE(has_stage(graph, type_id<tarvensim_actuator::low::activation::UpdateActivationEarly>()));
  EXPECT_FALSE(has_stage(graph, type_id<tarvensim_actuator::low::activation::UpdateActivation>()));
  sim.step(10);  // both plug-ins run and do nothing
  EXPECT_EQ(sim.v(), 0.0f);
}

TEST(ActuatorModelBuilder, ForceRangeAndDampingMakeAConstraintRow) {
  struct Case {
    act::ActuatorType type;
    std::optional<Range> forcerange;
    bool constrained;
  };
  // A constraint row takes both a force range and damping that is not negligible: 0.5 with a range
  // qualifies, while 1e-7 is treated like zero. The damping ratio row is constrained although its
  // parameter is 0. Without a range, even a damping of −1 goes down the plain force path. The
  // motor has a range but no damping, and the velocity actuator has both.
  const Case cases[] = {
      {position(10, 0), Range{-1, 1}, false},
      {position(10, 0.5f), Range{-1, 1}, true},
      {position(10, 0, act::DampingType::Dampratio), Range{-1, 1}, true},
      {position(10, 1e-7f), Range{-1, 1}, false},
      {position(10, 0.5f), std::nullopt, false},
      {position(10, -1), std::nullopt, false},
      {act::Motor{}, Range{-1, 1}, false},
      {act::Velocity{2}, Range{-1, 1}, true},
  };
  for (const Case& c : cases) {
    Sim sim(hinge_world({on_joint(c.type, c.forcerange)}));
    const auto& group = sim.model.store().get<LowActuatorModel>().groups.at(target_kind_of<JointActuatorSpec>());
    // With one actuator in the world, index 0 must appear in exactly one of the two lists. Being
    // in both would apply its force twice.
    EXPECT_EQ(group.constraint_list, c.constrained ? std::vector<std::uint64_t>{0} : std::vector<std::uint64_t>{});
    EXPECT_EQ(group.force_list, c.constrained ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>{0});
    // The state reserves one impulse per constraint row, so this size has to follow
    // constraint_list.
    EXPECT_EQ(sim.data().joint_constraint_impulses.size(), c.constrained ? 1u : 0u);
  }
}

// Starts from the default parameters, so each case states only the fields that matter to it.
act::General general_with(std::function<void(act::GeneralParam&)> edit) {
  act::GeneralParam p;
  edit(p);
  return act::General{p};
}

TEST(ActuatorModelBuilder, RefusedActuators) {
  struct Case {
    act::Actuator actuator;
    std::string message;
  };
  // The actuator is taken by value, so the helper changes its own copy and can wrap an on_joint
  // call directly inside the table.
  auto named = [](act::Actuator a, std::string name) {
    a.name = std::move(name);
    return a;
  };
  // Clearing all six entries also overrides the gear of 1 that on_joint sets, which leaves the
  // constraint row with no direction to act along.
  auto zero_gear = [](act::Actuator a) {
    a.gear = {0, 0, 0, 0, 0, 0};
    return a;
  };
  // Messages are compared in full, so their wording is part of what is tested. The order of the
  // checks shows as well: a position actuator with NaN damping is reported as "Negative damping"
  // when it has a force range, because the constraint decision comes first, and as a non-finite
  // damping when it has none.
  const Case cases[] = {
      {on_joint(position(10, -1), Range{-1, 1}), "Negative damping is not supported"},
      {on_joint(act::Velocity{-1}), "velocity actuator damping must be non-negative and finite"},
      {on_joint(act::Velocity{kInf}), "velocity actuator damping must be non-negative and finite"},
      {on_joint(act::Velocity{kNaN}), "velocity actuator damping must be non-negative and finite"},
      {on_joint(general_with([](auto& p) {
         p.bias = act::BiasType::Affine;
         // The damping is the third bias value with its sign flipped, so 0.1 here means a damping
         // of −0.1.
         p.biasprm = {0, 0, 0.1f};
       })),
       "general actuator damping must be non-negative and finite"},
      {on_joint(general_with([](auto& p) { p.gainprm.clear(); })), "general actuator needs a gainprm value"},
      {on_joint(general_with([](auto& p) {
         p.gain = act::GainType::Affine;
         // An affine gain reads three values, so two are refused; the constant gain in the case
         // above needs only one.
         p.gainprm = {1, 2};
       })),
       "general actuator with affine gain needs 3 gainprm values, got 2"},
      {on_joint(general_with([](auto& p) {
         p.bias = act::BiasType::Affine;
         p.biasprm = {1, 2};
       })),
       "general actuator with affine bias needs 3 biasprm values, got 2"},
      {actuator(act::Motor{}, act::JointTarget{"nope"}), "Joint name: 'nope' not found in the model"},
      {actuator(act::Motor{}, act::FloatingBase{"nope"}), "invalid floatingbase name"},
      {actuator(act::Adhesion{1}, act::LinkTarget{"nope"}), "invalid link name"},
      {on_joint(act::Motor{}, std::nullopt, Range{1, -1}),
       "Actuator #0 has an invalid ctrlrange [1, -1]: the lower bound must not exceed the upper bound and neither "
       "may be NaN"},
      {named(on_joint(act::Motor{}, Range{kNaN, 1}), "m"),
       "Actuator \"m\" has an invalid forcerange [NaN, 1]: the lower bound must not exceed the upper bound and "
       "neither may be NaN"},
      {on_joint(general_with([](auto& p) {
         p.dyntype = act::DynType::Integrator;
         // Both bounds are exact in binary, so they print as 0.5 and 0.25 without rounding digits
         // in the message.
         p.actrange = Range{0.5f, 0.25f};
       })),
       "Actuator #0 has an invalid actrange [0.5, 0.25]: the lower bound must not exceed the upper bound and neither "
       "may be NaN"},
      {named(on_joint(position(kInf, 1)), "p"), "Actuator \"p\" has a non-finite gain: inf"},
      {on_joint(general_with([](auto& p) {
         p.bias = act::BiasType::Affine;
         // The first bias value is used without a sign change and is named "bias" in the message.
         p.biasprm = {kNaN, 0, 0};
       })),
       "Actuator #0 has a non-finite bias: NaN"},
      {on_joint(general_with([](auto& p) {
         p.bias = act::BiasType::Affine;
         // The stiffness is the negated second bias value, so −inf in the description is reported
         // as inf.
         p.biasprm = {0, -kInf, 0};
       })),
       "Actuator #0 has a non-finite stiffness: inf"},
      {on_joint(position(10, kNaN)), "Actuator #0 has a non-finite damping: NaN"},
      {on_joint(act::Motor{}, std::nullopt, std::nullopt, kInf), "Actuator #0 has a non-finite gear: inf"},
      {on_joint(position(10, kNaN), Range{-1, 1}), "Negative damping is not supported"},
      {zero_gear(on_joint(position(10, 1), Range{-1, 1})),
       "Failed to push joint implicit actuator constraint (actuator #0)"},
  };
  // Each case compiles alone in its own world. That is why an unnamed actuator is always called #0
  // in the expected texts.
  for (const Case& c : cases) EXPECT_EQ(compile_error(hinge_world({c.actuator})), c.message);
}

TEST(ActuatorModelBuilder, AcceptedEdgeValues) {
  const act::Actuator accepted[] = {
      on_joint(act::Velocity{-0.0f}),
      on_joint(general_with([](auto& p) {
        p.bias = act::BiasType::Affine;
        // Flipping the sign of −0.0 gives +0.0, a valid damping of zero. The velocity case above
        // passes −0.0 directly, which compares equal to zero and so is not negative. The last
        // entry shows that infinite bounds and a range of a single point, [2, 2], are allowed.
        p.biasprm = {0, 0, -0.0f};
      })),
      on_joint(position(10, -1)),  // negative damping without a force range adds nothing
      on_joint(act::Motor{}, Range{-kInf, kInf}, Range{2, 2}),
  };
  // The streamed text is evaluated only when the expectation fails. This matters because
  // compile_error itself records a failure for a world that compiles.
  for (const auto& a : accepted) EXPECT_TRUE(compile(hinge_world({a}))) << compile_error(hinge_world({a}));
}

TEST(ActuatorModelBuilder, DuplicateNamesAreRefusedUnnamedOnesAreNot) {
  // An empty argument becomes std::nullopt, so two unnamed actuators have no names that could
  // collide.
  auto named = [](std::optional<std::string> name) {
    act::Actuator a = on_joint(act::Motor{});
    a.name = std::move(name);
    return a;
  };
  EXPECT_TRUE(compile(hinge_world({named({}), named({})})));
  // The trailing space belongs to the expected message.
  EXPECT_EQ(compile_error(hinge_world({named("arm"), named("arm")})), "Duplicate actuator name arm ");
}

TEST(ActuatorModelBuilder, UnsupportedActuatorsAreDroppedAndLaterOnesMoveUp) {
  // The capture has to exist before Sim compiles the world, since the warnings are emitted during
  // compilation.
  LogCapture log;
  vsd::World world = hinge_world({actuator(act::Adhesion{2}, act::TendonTarget{"t"}),
                                  actuator(act::Motor{}, act::LinkTarget{"arm"}), on_joint(act::Motor{}),
                                  actuator(act::Adhesion{1}, act::JointTarget{"j"}), on_joint(act::Velocity{1})});
  // Index 2 is the position in the description. After the two unsupported actuators before it are
  // dropped, this motor becomes number 0.
  world.actuators[2].name = "kept";
  Sim sim(world);
  // The whole log is compared, so the two kept actuators must not warn, and the warnings must come
  // in description order.
  EXPECT_EQ(log.text(),
            "tarvensim_actuator::builder|warning|Tendon(\"t\") Adhesion(2.0) actuator is not supported now, will be "
            "ignored\n"
            "tarvensim_actuator::builder|warning|Link(\"arm\") Motor actuator is not supported now, will be ignored\n"
            "tarvensim_actuator::builder|warning|Joint(\"j\") Adhesion(1.0) actuator is not supported now, will be "
            "ignored\n");
  const auto& apparent = sim.model.store().get<ApparentActuatorSet>();
  ASSERT_EQ(apparent.actuators.size(), 2u);
  EXPECT_EQ(apparent.name_index.at("kept"), 0u);
  // One entry per described actuator: the third maps to 0 and the fifth to 1, while dropped ones
  // hold no value. A caller that knows only the description order needs this to find the right
  // control.
  EXPECT_EQ(apparent.descriptor_to_kept,
            (std::vector<std::optional<std::uint64_t>>{std::nullopt, std::nullopt, 0, std::nullopt, 1}));
  const auto& low = sim.model.store().get<LowActuatorModel>();
  ASSERT_EQ(low.low_actuators.size(), 2u);
  EXPECT_EQ(low.low_actuators[0].ctrl_index, 0u);
  EXPECT_EQ(low.low_actuators[1].ctrl_index, 1u);
  // Each kept actuator records which run of low actuators it produced. On a joint that run has
  // length one, so the second starts at 1.
  EXPECT_EQ(apparent.actuators[1].low_start, 1u);
  EXPECT_EQ(apparent.actuators[1].low_count, 1u);
  // Dropped actuators get no control slot either, so control indices match the kept numbering.
  EXPECT_EQ(sim.data().ctrls.size(), 2u);
  // A kind that matched nothing has its handler and no group.
  EXPECT_EQ(low.groups.size(), 1u);
  EXPECT_EQ(low.handlers.size(), 3u);
}

TEST(ActuatorModelBuilder, FloatingBaseActuatorKeepsTheHalvesWithGear) {
  struct Case {
    std::array<float, 6> gear;
    std::vector<std::uint64_t> joints;  // offsets from the translation joint
  };
  // The first three gear entries belong to the translation joint and the last three to the
  // rotation joint; each half becomes its own low actuator or is left out. {1, 0, 0, 0, 2, 0}
  // yields both, and a half of zeros yields none. The table also pins that entries of −1 or 0.0001
  // do not keep a half.
  const Case cases[] = {
      {{0, 0, 1, 0, 0, 0}, {0}},
      {{0, 0, 0, 0, 0, 1}, {1}},
      {{1, 0, 0, 0, 2, 0}, {0, 1}},
      {{-1, 0, 0, 0, 0, -1}, {}},
      {{0.0001f, 0, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    vsd::World world;
    world.hierarchy.bodies = {body(mass_link("base", {}), true)};
    world.hierarchy.bodies[0].free->name = "root";
    act::Actuator a = actuator(act::Motor{}, act::FloatingBase{"root"});
    a.gear = c.gear;
    world.actuators = {a};
    Sim sim(world);
    const auto& apparent_model = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
    // The two joints of a floating base are numbered consecutively, translation first, so base + 1
    // is the rotation joint.
    const std::uint64_t base = *apparent_model.floating_bases.at(0).low_joint;
    const auto& low = sim.model.store().get<LowActuatorModel>();
    const auto& params = sim.model.store().get<LowActuatorMutableParamsSet>().params;
    ASSERT_EQ(low.low_actuators.size(), c.joints.size());
    for (std::size_t k = 0; k < c.joints.size(); ++k) {
      EXPECT_EQ(low.low_actuators[k].target_index, base + c.joints[k]);
      // Joint offset 1 selects gear entries 3 to 5. For {1, 0, 0, 0, 2, 0} the first low actuator
      // gets {1, 0, 0} and the second {0, 2, 0}.
      const std::size_t offset = c.joints[k] * 3;
      EXPECT_EQ(params[k].gear, (std::array<float, 3>{c.gear[offset], c.gear[offset + 1], c.gear[offset + 2]}));
    }
    // The actuator itself stays in the set even when both halves are left out, with a low_count of
    // 0. It still has an activation record, so the numbering of controls and activations does not
    // shift.
    const auto& kept = sim.model.store().get<ApparentActuatorSet>().actuators.at(0);
    EXPECT_EQ(kept.low_count, c.joints.size());
    EXPECT_EQ(sim.data().activations.at(0).kind, 0u);
  }
}

TEST(ActuatorModelBuilder, BodyMapListsJointActuatorsByBody) {
  vsd::World world;
  world.hierarchy.bodies = {body(mass_link("a", {joint(JointType::Revolute, Eigen::Vector3f::UnitZ(), "ja")})),
                            body(mass_link("b", {joint(JointType::Slide, Eigen::Vector3f::UnitX(), "jb")})),
                            body(mass_link("c", {joint(JointType::Slide, Eigen::Vector3f::UnitY(), "jc")}))};
  world.hierarchy.bodies.push_back(body(mass_link("free", {}), true));
  world.hierarchy.bodies.back().free->name = "root";
  // The joints are deliberately out of body order. Numbered as described, "jb" has actuators 0 and
  // 3, "ja" has 1, and the floating base has 2.
  world.actuators = {actuator(act::Motor{}, act::JointTarget{"jb"}), actuator(act::Motor{}, act::JointTarget{"ja"}),
                     actuator(act::Motor{}, act::FloatingBase{"root"}),
                     actuator(act::Velocity{1}, act::JointTarget{"jb"})};
  Sim sim(world);
  const auto& map = sim.model.store().get<Body2Actuators>();
  const auto& apparent_model = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  // The map is keyed by body index, so a link name is first resolved to its link and then to the
  // body that holds it.
  auto body_of = [&](const std::string& link) {
    return apparent_model.links.at(apparent_model.link_names.at(link)).body;
  };
  auto list = [&](const std::string& link) {
    // The span is copied into a vector because std::span has no equality operator to compare with.
    const auto span = map.actuators_of(body_of(link));
    return std::vector<std::uint64_t>(span.begin(), span.end());
  };
  EXPECT_EQ(list("a"), std::vector<std::uint64_t>{1});
  // Within a body the actuators keep ascending order, although number 1 of another body lies
  // between them in the description.
  EXPECT_EQ(list("b"), (std::vector<std::uint64_t>{0, 3}));
  EXPECT_TRUE(list("c").empty());
  EXPECT_TRUE(list("free").empty());
  // Ranges exist only for bodies that have a joint actuator, here "a" and "b". Neither the
  // untouched body "c" nor the floating base, whose actuator is not a joint target, adds one.
  EXPECT_EQ(map.ranges.size(), 2u);
}

TEST(ActuatorModelBuilder, ActivationStagesOnlyWhenNeeded) {
  struct Case {
    std::vector<bool> actearly;  // one integrator actuator per entry
    bool early, late;
  };
  // The stages are independent: an early actuator adds only the early one, a late actuator only
  // the late one, and a mix adds both.
  const Case cases[] = {{{}, false, false}, {{false}, false, true}, {{true}, true, false}, {{true, false}, true, true}};
  using tarvensim_actuator::low::activation::UpdateActivation;
  using tarvensim_actuator::low::activation::UpdateActivationEarly;
  for (const Case& c : cases) {
    // A motor without dynamics is present in every case. The first case therefore shows that
    // having an actuator is not enough to add a stage.
    std::vector<act::Actuator> actuators{on_joint(act::Motor{})};
    for (bool early : c.actearly) actuators.push_back(on_joint(general(act::DynType::Integrator, 1.0f, early)));
    Sim sim(hinge_world(actuators));
    const Graph& graph = step_graph(sim.model);
    EXPECT_EQ(has_stage(graph, type_id<UpdateActivationEarly>()), c.early);
    EXPECT_EQ(has_stage(graph, type_id<UpdateActivation>()), c.late);
    // The early stage has to finish before forces are built, otherwise the forces would still use
    // the activation of the previous step.
    if (c.early) {
      EXPECT_TRUE(depends_on(graph, type_id<tarvensim_core::pipeline::explicit_force::BuildExplicitForce>(),
                             type_id<UpdateActivationEarly>()));
    }
    // The late stage waits until the constraints are built, so both forces and constraints of this
    // step see the old activation.
    if (c.late) {
      EXPECT_TRUE(depends_on(graph, type_id<UpdateActivation>(),
                             type_id<tarvensim_core::pipeline::constraints::BuildConstraints>()));
    }
  }
}

TEST(GeneralParams, Conversion) {
  struct Case {
    act::BiasType bias;
    std::vector<float> biasprm;
    std::vector<float> dynprm;
    float stiffness, damping, bias_term;
    std::array<float, 10> expected_dynprm;
  };
  // Without a bias the biasprm values are ignored, even {5, 6, 7}. With an affine bias, {0, −2,
  // −0.5} becomes bias 0, stiffness 2 and damping 0.5. The last row gives stiffness −3, so a
  // negative stiffness is accepted, and its fourth value 9 is unused. Dynamics parameters fill ten
  // slots: {2} is padded with zeros, and of twelve values the last two are cut.
  const Case cases[] = {
      {act::BiasType::None_, {5, 6, 7}, {2}, 0, 0, 0, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {act::BiasType::None_, {}, {}, 0, 0, 0, {}},
      {act::BiasType::Affine, {0, -2, -0.5f}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 0.5f, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {act::BiasType::Affine, {1.5f, 3, 0, 9}, {}, -3, 0, 1.5f, {}},
  };
  for (const Case& c : cases) {
    act::Actuator a = on_joint(act::Motor{}, Range{-1, 2}, Range{-3, 4});
    // Entry i holds i + 1, so a triple read from the wrong place shows up at once.
    a.gear = {1, 2, 3, 4, 5, 6};
    act::GeneralParam p;
    p.bias = c.bias;
    p.biasprm = c.biasprm;
    p.dynprm = c.dynprm;
    p.gainprm = {7};
    p.dyntype = act::DynType::Filter;
    p.actearly = true;
    p.actrange = Range{0, 1};
    // The offset picks the gear triple: 0 gives {1, 2, 3} and 3 gives {4, 5, 6}. The other
    // parameters must come out the same for both.
    for (std::uint64_t offset : {0u, 3u}) {
      const auto params = tarvensim_actuator::low::model::get_low_general_params(a, p, offset);
      ASSERT_TRUE(params) << params.error();
      EXPECT_EQ(params->gain, 7.0f);
      EXPECT_EQ(params->stiffness, c.stiffness);
      EXPECT_EQ(params->damping, c.damping);
      EXPECT_EQ(params->bias, c.bias_term);
      EXPECT_EQ(params->dynprm, c.expected_dynprm);
      EXPECT_EQ(params->gear, (std::array<float, 3>{1.0f + offset, 2.0f + offset, 3.0f + offset}));
      // The checked bounds 2, −3 and 1 all differ, so mixing up the three ranges would be caught.
      EXPECT_EQ(params->forcerange->upper, 2.0f);
      EXPECT_EQ(params->ctrlrange->lower, -3.0f);
      EXPECT_EQ(params->actrange->upper, 1.0f);
      EXPECT_TRUE(params->actearly);
      // Filter is stored as the number 2, the same code that ActivationState carries as its kind.
      EXPECT_EQ(params->dyntype, 2u);
    }
  }
}

TEST(ActuatorData, FilterWithoutPositiveTimeConstantBuildsButMakesNoWorld) {
  struct Case {
    act::DynType type;
    float tau;
    std::string message;
  };
  // NaN has its own row because it compares false with every number, so a test written as tau <= 0
  // would let it pass.
  const Case cases[] = {
      {act::DynType::Filter, 0.0f, "dynprm (time constant) must be positive for Filter, got 0"},
      {act::DynType::FilterExact, -0.5f, "dynprm (time constant) must be positive for FilterExact, got -0.5"},
      {act::DynType::FilterExact, kNaN, "dynprm (time constant) must be positive for FilterExact, got NaN"},
  };
  for (const Case& c : cases) {
    // Compilation accepts the bad time constant; it is refused only when an instance is made. The
    // assertion below keeps the two stages apart, so a compile error cannot be mistaken for the
    // expected fault.
    auto model = compile(hinge_world({on_joint(general(c.type, c.tau))}));
    ASSERT_TRUE(model) << model.error().message();
    try {
      tarvensim_hl::model::make_data(*model);
      // Reached only if make_data returns normally. Without this line a missing fault would go
      // unnoticed, as the message is checked only in the handler.
      ADD_FAILURE() << "the world was made";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(std::string(fault.what()), c.message);
    }
  }
}

}  // namespace
