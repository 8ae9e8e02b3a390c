// Whole-model checks: the element checks of every section, then keyframe lengths,
// unique names per kind and the splat asset references.

#include "mjcf_parser/elements/model_checks.hpp"

#include "check_failure.hpp"
#include "finite_checks.hpp"
#include "mjcf_parser/de_wrap/scalar.hpp"
#include "mjcf_parser/utils/white_space.hpp"
#include "mjcf_parser/elements/asset_data.hpp"
#include "mjcf_parser/elements/checks.hpp"

#include "number_list.hpp"

#include <tarven_utils/text.hpp>

#include <array>
#include <cmath>
#include <map>
#include <span>
#include <set>
#include <string_view>
#include <variant>

#include <fmt/format.h>

namespace mjcf_parser::model {
namespace {

using detail::fail;

/// Names of one kind, each with the source tag of the element that brought it first.
class NameTable {
 public:
  // The view is kept, not copied, so `kind` must outlive the table; the callers here pass string
  // literals.
  explicit NameTable(std::string_view kind) : kind_(kind) {}

  CheckResult add(const std::string& name, const std::string& info) {
    // `try_emplace` leaves an existing entry alone, so after a clash `found->second` is still the
    // tag of the element added first. An empty string counts as a name here: adding "" twice is a
    // duplicate.
    auto [found, inserted] = first_.try_emplace(name, info);
    if (!inserted) {
      return fail(fmt::format("Duplicate {} name found: `{}`, {} and {}", kind_, name, found->second, info));
    }
    return {};
  }

  // An absent name is skipped, so any number of unnamed elements pass; a present one goes through
  // the overload above.
  CheckResult add(const std::optional<std::string>& name, const std::string& info) {
    return name ? add(*name, info) : CheckResult();
  }

  /// As `add`, but an empty name is no name: an asset without one cannot be referred
  /// to, so any number of them stay apart.
  CheckResult add_unless_empty(const std::string& name, const std::string& info) {
    return name.empty() ? CheckResult() : add(name, info);
  }

 private:
  std::string_view kind_;
  std::map<std::string, std::string> first_;
};

template <class T>
CheckResult validate_sections(const std::vector<T>& sections) {
  // The call depends on T, so the `validate` for this section type is chosen when the template is
  // instantiated.
  return validate(sections);
}

/// Pushes `nodes` so that the first in document order is taken last.
void push_nodes(std::vector<const TreeNode*>& stack, const std::vector<TreeNode>& nodes) {
  // These are pointers into the model's own vectors, so the model must not change while a stack
  // built here is in use.
  for (const TreeNode& node : nodes) stack.push_back(&node);
}

}  // namespace

CheckResult check_options(const Mujoco& m) {
  for (const MjcfOption& option : m.options) {
    // Both halves are needed: infinity passes `> 0` and is caught by `isfinite`, while 0 and
    // negative steps are finite and are caught by the comparison. An option without a timestep is
    // skipped.
    if (option.timestep && !(std::isfinite(*option.timestep) && *option.timestep > 0)) {
      return fail(detail::at(fmt::format("Invalid timestep {}: must be positive and finite",
                                         tarven_utils::text::display(*option.timestep)),
                             option.info));
    }
  }
  return {};
}

/// Every number attribute of options, actuators, equality constraints and tendons
/// finite (bodies check their own elements).
CheckResult check_finite_sections(const Mujoco& m) {
  using detail::require_finite_attributes;
  for (const MjcfOption& option : m.options) {
    if (auto c = require_finite_attributes("option", option); !c) return c;
  }
  for (const Actuator& section : m.actuator) {
    for (const ActuatorType& actuator : section.actuators) {
      // The cast hands `std::visit` the variant that `ActuatorType` is built on. The generic
      // lambda then checks whichever actuator kind is held, so a new kind needs no change here.
      auto checked = std::visit([](const auto& a) { return require_finite_attributes("actuator", a); },
                                static_cast<const ActuatorType::variant&>(actuator));
      if (!checked) return checked;
    }
  }
  // Works on a list of any record type that `require_finite_attributes` takes; an empty list
  // passes.
  const auto all_finite = [](std::string_view element, const auto& records) -> CheckResult {
    for (const auto& record : records) {
      if (auto c = require_finite_attributes(element, record); !c) return c;
    }
    return {};
  };
  for (const EqualitySet& section : m.equality) {
    // The braced list is evaluated before the call, so all three lists are scanned even when the
    // first one fails. That costs time only, as the scans change nothing.
    if (auto c = detail::first_failure({all_finite("connect", section.connect), all_finite("joint", section.joint),
                                        all_finite("weld", section.weld)});
        !c) {
      return c;
    }
  }
  for (const Tendon& section : m.tendon) {
    if (auto c = all_finite("fixed", section.fixed); !c) return c;
  }
  return {};
}

// Looks only for non-finite numbers in a key's time, qpos, qvel and ctrl. Lengths are not compared
// here; for ctrl that is left to `check_keyframe_len`, which runs next in `validate`.
CheckResult check_keyframe_values(const Mujoco& m) {
  // Texts that do not read are the keyframe compile's to refuse; a value that reads
  // as NaN or infinity is no state.
  const auto finite = [](std::string_view attribute, const std::optional<std::string>& text,
                         const std::string& info) -> CheckResult {
    if (!text) return {};
    std::vector<float> values;
    for (std::string_view item : utils::split_white_space(*text)) {
      // Pieces that do not read are dropped, so a value's index in `values` can be lower than its
      // place in the text.
      if (std::optional<float> value = de_wrap::parse_f32(item)) values.push_back(*value);
    }
    return detail::require_finite("key", attribute, std::span<const float>(values), info);
  };
  for (const Keyframe& section : m.keyframe) {
    for (const Key& key : section.key) {
      // `time` is a single number, wrapped in a one-element array because `require_finite` takes a
      // range.
      if (key.time) {
        if (auto c = detail::require_finite("key", "time", std::array{*key.time}, key.info); !c) return c;
      }
      if (auto c = finite("qpos", key.qpos, key.info); !c) return c;
      if (auto c = finite("qvel", key.qvel, key.info); !c) return c;
      if (auto c = finite("ctrl", key.ctrl, key.info); !c) return c;
    }
  }
  return {};
}

CheckResult check_keyframe_len(const Mujoco& m) {
  if (m.keyframe.empty()) return {};
  // Controls are counted over all actuator sections together: sections with 3 and 2 actuators give
  // 5, and a ctrl text of "0 0 0 0" is then refused as 4 against 5.
  std::size_t nu = 0;
  for (const Actuator& section : m.actuator) nu += section.actuators.size();
  // Positions and velocities are checked once, against the compiled tree, by the
  // keyframe compile; only the controls are compared here.
  for (const Keyframe& section : m.keyframe) {
    for (const Key& key : section.key) {
      const std::string name = key.name.value_or("");
      if (key.ctrl) {
        // An unreadable ctrl text fails here under the key's tag. `parse_float_list` accepts "nan"
        // and "inf", so this step cannot stand in for `check_keyframe_values`.
        auto values = parse_float_list(*key.ctrl);
        if (!values) return detail::fail_at(values.error(), key.info);
        if (values->size() != nu) {
          return fail(detail::at(
              fmt::format("Keyframe {} ctrl length {} does not match model actuators {}", name, values->size(), nu),
              key.info));
        }
      }
    }
  }
  return {};
}

// Each kind has its own table, so a body and a geom may both be called "arm", but two geoms may
// not, even in different world bodies. The tables live outside the loop over `m.bodies` for that
// reason. The tree is walked with an explicit stack, so deep nesting does not deepen the call
// stack.
CheckResult check_body_names(const Mujoco& m) {
  NameTable bodies("body"), joints("joint"), frames("frame"), geoms("geom"), sites("site"), splats("gsplat"),
      lights("light"), cameras("camera");
  std::vector<const TreeNode*> stack;
  for (const WorldBody& world : m.bodies) {
    push_nodes(stack, world.child_nodes);
    while (!stack.empty()) {
      // The reference is to the node in the model, not to the stack slot, so it stays valid after
      // the pop and while the visitor pushes children and makes the stack reallocate.
      const TreeNode& node = *stack.back();
      stack.pop_back();
      CheckResult checked = std::visit(
          [&](const auto& n) -> CheckResult {
            using N = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<N, Body>) {
              if (auto c = bodies.add(n.name, n.info); !c) return c;
              for (const Joint& joint : n.joints) {
                if (auto c = joints.add(joint.name, joint.info); !c) return c;
              }
              // A free joint shares the table of the ordinary joints, so the two cannot carry the
              // same name.
              if (n.free_joint) {
                if (auto c = joints.add(n.free_joint->name, n.free_joint->info); !c) return c;
              }
              // Children are only queued here; the outer loop visits them later. The last sibling
              // is popped first, so of two siblings with one name, the later in the document is
              // the one recorded as first.
              push_nodes(stack, n.child_nodes);
              return {};
            } else if constexpr (std::is_same_v<N, Frame>) {
              if (auto c = frames.add(n.name, n.info); !c) return c;
              push_nodes(stack, n.nodes);
              return {};
            } else if constexpr (std::is_same_v<N, Geom>) {
              return geoms.add(n.name, n.info);
            } else if constexpr (std::is_same_v<N, Site>) {
              return sites.add(n.name, n.info);
            } else if constexpr (std::is_same_v<N, GaussianSplat>) {
              return splats.add(n.name, n.info);
            } else if constexpr (std::is_same_v<N, Light>) {
              return lights.add(n.name, n.info);
            } else if constexpr (std::is_same_v<N, Camera>) {
              return cameras.add(n.name, n.info);
            } else {
              return {};  // replicate and attach contents are not visited
            }
          },
          static_cast<const TreeNode::variant&>(node));
      if (!checked) return checked;
    }
  }
  return {};
}

// One table serves every actuator kind and section, so a motor and a position actuator with the
// same name clash.
CheckResult check_actuator_names(const Mujoco& m) {
  NameTable names("actuator");
  for (const Actuator& section : m.actuator) {
    for (const ActuatorType& actuator : section.actuators) {
      auto c = std::visit([&](const auto& a) { return names.add(a.name, a.info); },
                          static_cast<const ActuatorType::variant&>(actuator));
      if (!c) return c;
    }
  }
  return {};
}

CheckResult check_sensor_names(const Mujoco& m) {
  NameTable names("sensor");
  for (const SensorSet& section : m.sensor) {
    // All the sensors that `name_info` lists for a section go into one table, whatever their kind,
    // and the table spans the sections.
    for (const auto& [name, info] : name_info(section)) {
      if (auto c = names.add(*name, *info); !c) return c;
    }
  }
  return {};
}

// Joint, connect and weld constraints share one name space. Within a section they are added in
// that fixed order, so a joint and a weld of the same name are reported joint first, wherever they
// stand in the document.
CheckResult check_equality_names(const Mujoco& m) {
  NameTable names("equality");
  for (const EqualitySet& section : m.equality) {
    for (const auto& e : section.joint) {
      if (auto c = names.add(e.name, e.info); !c) return c;
    }
    for (const auto& e : section.connect) {
      if (auto c = names.add(e.name, e.info); !c) return c;
    }
    for (const auto& e : section.weld) {
      if (auto c = names.add(e.name, e.info); !c) return c;
    }
  }
  return {};
}

CheckResult check_contact_names(const Mujoco& m) {
  NameTable names("contact exclude");
  for (const Contact& section : m.contact) {
    for (const Exclude& e : section.exclude) {
      if (auto c = names.add(e.name, e.info); !c) return c;
    }
  }
  return {};
}

CheckResult check_tendon_names(const Mujoco& m) {
  NameTable names("tendon fixed");
  for (const Tendon& section : m.tendon) {
    for (const Fixed& f : section.fixed) {
      if (auto c = names.add(f.name, f.info); !c) return c;
    }
  }
  return {};
}

// Each asset kind has its own table across all asset sections, so a mesh and a texture may share a
// name.
CheckResult check_asset_names(const Mujoco& m) {
  NameTable meshes("mesh"), textures("texture"), materials("material"), hfields("hfield"), clouds("gsplat asset"),
      models("model"), lidars("lidar asset");
  for (const Asset& section : m.asset) {
    for (const Mesh& e : section.meshes) {
      // A mesh without a name attribute goes by its `file_stem`, so it clashes with a mesh
      // explicitly given that name. The fallback applies to a missing name only: one given as ""
      // stays empty and is skipped.
      if (auto c = meshes.add_unless_empty(e.name ? *e.name : file_stem(e), e.info); !c) return c;
    }
    for (const Texture& e : section.textures) {
      if (auto c = textures.add_unless_empty(name(e), e.info); !c) return c;
    }
    for (const Material& e : section.materials) {
      // A missing name is an error of its own here, tested first because the next line
      // dereferences the optional.
      if (!e.name) return fail(fmt::format("Material must have a name: {}", e.info));
      if (auto c = materials.add_unless_empty(*e.name, e.info); !c) return c;
    }
    for (const HField& e : section.hfields) {
      if (auto c = hfields.add(name(e), e.info); !c) return c;
    }
    for (const GaussianCloud& e : section.gaussian_clouds) {
      if (auto c = clouds.add(e.name, e.info); !c) return c;
    }
    for (const Model& e : section.models) {
      if (auto c = models.add(e.name, e.info); !c) return c;
    }
    for (const LidarAsset& e : section.lidars) {
      if (auto c = lidars.add(e.name, e.info); !c) return c;
    }
  }
  return {};
}

// Works in two passes: the cloud names of all asset sections are gathered before any splat is
// looked at, so the order of sections does not matter. Unlike `check_body_names`, the walk enters
// replicates, so a splat inside one must name a declared asset too.
CheckResult check_gaussian_splat_assets(const Mujoco& m) {
  std::set<std::string> declared;
  for (const Asset& section : m.asset) {
    for (const GaussianCloud& cloud : section.gaussian_clouds) declared.insert(cloud.name);
  }
  std::vector<const TreeNode*> stack;
  for (const WorldBody& world : m.bodies) push_nodes(stack, world.child_nodes);
  while (!stack.empty()) {
    const TreeNode& node = *stack.back();
    stack.pop_back();
    if (const auto* body = std::get_if<Body>(&node)) {
      push_nodes(stack, body->child_nodes);
    } else if (const auto* frame = std::get_if<Frame>(&node)) {
      push_nodes(stack, frame->nodes);
    } else if (const auto* replicate = std::get_if<Replicate>(&node)) {
      push_nodes(stack, replicate->nodes);
    } else if (const auto* splat = std::get_if<GaussianSplat>(&node)) {
      // An exact, case-sensitive match against the declared names.
      if (!declared.contains(splat->asset)) {
        return fail(fmt::format("gsplat '{}' references unknown asset '{}' {}", splat->name.value_or("<unnamed>"),
                                splat->asset, splat->info));
      }
    }
  }
  return {};
}

CheckResult check_keyframe_names(const Mujoco& m) {
  NameTable names("keyframe key");
  for (const Keyframe& section : m.keyframe) {
    for (const Key& key : section.key) {
      if (auto c = names.add(key.name, key.info); !c) return c;
    }
  }
  return {};
}

// Numerics and texts are kept apart, so one of each may share a name.
CheckResult check_custom_names(const Mujoco& m) {
  NameTable numerics("custom numeric"), texts("custom text");
  for (const Custom& section : m.custom) {
    for (const Numeric& n : section.numeric) {
      if (auto c = numerics.add(n.name, n.info); !c) return c;
    }
    for (const Text& t : section.text) {
      if (auto c = texts.add(t.name, t.info); !c) return c;
    }
  }
  return {};
}

// Instance names are unique over the whole model, not per plugin: two different plugins cannot
// both have an instance called "a".
CheckResult check_plugin_names(const Mujoco& m) {
  NameTable names("plugin instance");
  for (const Extension& section : m.extension) {
    for (const PluginDeclear& plugin : section.plugin) {
      for (const PluginInstance& instance : plugin.instance) {
        if (auto c = names.add(instance.name, instance.info); !c) return c;
      }
    }
  }
  return {};
}

// Runs the checks of single elements first, then the checks that need the whole model, and returns
// the first failure, so at most one problem is reported per call. The model is only read.
CheckResult validate(const Mujoco& m) {
  if (auto c = validate_sections(m.asset); !c) return c;
  if (auto c = validate_sections(m.bodies); !c) return c;
  // Actuators, like the equality lists below, sit one level inside their section, so the inner
  // lists are passed on instead of the sections.
  for (const Actuator& section : m.actuator) {
    if (auto c = validate(section.actuators); !c) return c;
  }
  if (auto c = validate_sections(m.visual); !c) return c;
  for (const EqualitySet& section : m.equality) {
    if (auto c = validate(section.connect); !c) return c;
    if (auto c = validate(section.weld); !c) return c;
  }
  if (auto c = validate_sections(m.sensor); !c) return c;
  using Check = CheckResult (*)(const Mujoco&);
  // A whole-model check runs only if it is in this list, and it must have exactly the signature of
  // `Check`. The order decides which failure is reported when several apply.
  for (Check check : {check_options, check_finite_sections, check_keyframe_values, check_keyframe_len, check_body_names, check_actuator_names, check_sensor_names,
                      check_equality_names, check_contact_names, check_tendon_names, check_asset_names,
                      check_gaussian_splat_assets, check_keyframe_names, check_custom_names, check_plugin_names}) {
    if (auto c = check(m); !c) return c;
  }
  return {};
}

}  // namespace mjcf_parser::model
