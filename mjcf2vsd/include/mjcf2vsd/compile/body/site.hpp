/*
 * Turns one parsed element, plus the compile options, into its record or an error; both overloads
 * share the name `compile`, so the argument's type picks the step.
 */
#pragma once

// <site> and <gsplat> into their scene-descriptor records.

#include <mjcf_parser/elements/body.hpp>
#include <mjcf_parser/elements/site.hpp>
#include <velkora_scene_descriptor/gaussian_splat.hpp>
#include <velkora_scene_descriptor/multibody/site.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

namespace mjcf2vsd::compile::body {

common::Result<velkora_scene_descriptor::multibody::site::Site> compile(mjcf_parser::model::Site site,
                                                                        const context::CompileOptions& options);

// Taken by value: move the element in, or pass a copy if it is still needed afterwards.
common::Result<velkora_scene_descriptor::gaussian_splat::GaussianSplat> compile(
    mjcf_parser::model::GaussianSplat splat, const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::body
