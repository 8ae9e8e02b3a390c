#pragma once

// The rows of the simulation-option, inertia and joint-tendon classes: class and
// attribute docstrings (the attribute's Python type, ": (Read/Write) " and what its
// field means).

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::physics::SimulateOption> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 22> field_docs{{
      {"timestep", "float: (Read/Write) Simulation time step in seconds."},
      {"gravity",
       "Optional[list[float]]: (Read/Write) Gravity of the simulation. None means that these options do not set "
       "it."},
      {"constraint_solver_iterations",
       "int: (Read/Write) Maximum number of iterations of the iterative constraint solvers."},
      {"constraint_solver_tolerance",
       "float: (Read/Write) Tolerance of the iterative constraint solvers: when the residual falls below it, the "
       "solver stops."},
      {"friction_model", "int: (Read/Write) Selector of the friction model used by the contact solver."},
      {"solver_type", "SolverType: (Read/Write) Constraint solver backend."},
      {"disable_constraints", "bool: (Read/Write) Turn off all constraints."},
      {"disable_contacts", "bool: (Read/Write) Turn off all contacts."},
      {"disable_actuators", "bool: (Read/Write) Turn off all actuators."},
      {"disable_frictionloss", "bool: (Read/Write) Turn off the friction-loss constraints of joints and tendons."},
      {"disable_equality", "bool: (Read/Write) Turn off equality constraints."},
      {"disable_limit", "bool: (Read/Write) Turn off joint and contact limits."},
      {"disable_damping", "bool: (Read/Write) Turn off damping terms."},
      {"disable_gravity", "bool: (Read/Write) Turn off the gravity force."},
      {"safty_damping_clamp",
       "bool: (Read/Write) When true, the solver clamps damping coefficients so that spring-damper systems stay "
       "stable.\nApplies to position-limit constraints (contacts and joint position limits)."},
      {"override_contact_force", "Optional[ForceOverride]: (Read/Write) Global override of the contact force model."},
      {"override_friction",
       "Optional[list[float]]: (Read/Write) When present, the friction coefficients of all contacts are replaced "
       "by this value."},
      {"override_contact_margin",
       "Optional[float]: (Read/Write) When present, the margins of all contacts are replaced by this value."},
      {"sdf_iterations", "int: (Read/Write) Iterations of the SDF narrow-phase optimisation for each initial point."},
      {"sdf_initpoints", "int: (Read/Write) Initial points sampled by the SDF narrow-phase contact search."},
      {"coacd_strategy",
       "CoACDConfig: (Read/Write) Convex-decomposition parameters used when a mesh source is marked as allowing "
       "decomposition."},
      {"runtime_max_convex_hulls_per_mesh",
       "int: (Read/Write) Upper bound on the number of convex-hull colliders accepted for one scaled mesh.\nA "
       "mesh above this budget takes the single-convex path."},
  }};
};
template <>
struct ClassFacts<descriptor::physics::Inertia> : ClassFacts<void> {
  static constexpr const char* doc = "Inertial properties shared by links and geometries.";
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"pos", "Optional[numpy.ndarray]: (Read/Write) Centre of mass in the local frame."},
      {"orientation",
       "Optional[numpy.ndarray]: (Read/Write) Orientation of the principal inertia frame in the local frame "
       "(x, y, z, w)."},
      {"mass", "Optional[float]: (Read/Write) Authored total mass, with a fallback that depends on the owner."},
      {"diag_inertia",
       "Optional[numpy.ndarray]: (Read/Write) The mass-weighted principal moments about the centre of mass given "
       "by `pos`."},
  }};
};
template <>
struct ClassFacts<descriptor::tendon::TendonSet> : UnlistedRow<descriptor::tendon::TendonSet> {
  static constexpr std::array<FieldDoc, 1> field_docs{{
      {"joint_tendons", "list[JointTendon]: (Read/Write) Joint tendons that constrain joints."},
  }};
};
template <>
struct ClassFacts<descriptor::tendon::JointTendon> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 8> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional tendon name."},
      {"joints", "list[JointTendonNode]: (Read/Write) Ordered joint path that defines the tendon length."},
      {"limit", "Optional[Range]: (Read/Write) Tendon length limit. None means unlimited."},
      {"limit_force",
       "ImpedanceSpring: (Read/Write) Constraint force model used when the tendon reaches its limits."},
      {"spring",
       "Optional[StiffnessDamping]: (Read/Write) Spring on the tendon, pulling it towards `spring_length`. None "
       "means no spring."},
      {"spring_length", "SpringLengthType: (Read/Write) Rest length of the spring. Only used when `spring` is set."},
      {"frictionloss", "float: (Read/Write) Friction-loss magnitude of the tendon."},
      {"friction_damping",
       "ImpedanceDamping: (Read/Write) Parameters of the soft friction-loss constraint.\nOnly used when "
       "frictionloss > 0.0."},
  }};
};
template <>
struct ClassFacts<descriptor::tendon::JointTendonNode> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"joint_name", "str: (Read/Write) Name of a joint that takes part in the tendon length."},
      {"weight", "float: (Read/Write) Weight of this joint's contribution to the tendon length."},
  }};
};

}  // namespace tarvensim_python::vsd
