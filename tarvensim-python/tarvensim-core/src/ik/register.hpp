#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::ik {

inline constexpr const char* kIkDoc = "Inverse kinematics of link chains over the worlds of a SceneData.";

/// Fills the submodule `ik`: the classes `IkChain`, `GaussNewtonSolver` and `DlsSolver`, in this order.
void fill_ik(pybind11::module_& ik);

}  // namespace tarvensim_python::ik
