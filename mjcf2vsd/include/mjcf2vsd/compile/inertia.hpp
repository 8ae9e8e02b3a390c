#pragma once

// <inertial> into the link inertia: centre of mass, mass, principal moments and axes.

#include <mjcf_parser/elements/body.hpp>
#include <velkora_scene_descriptor/physics/inertia.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

namespace mjcf2vsd::compile::inertia {

common::Result<velkora_scene_descriptor::physics::Inertia> compile(mjcf_parser::model::Inertia inertia,
                                                                   const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::inertia
