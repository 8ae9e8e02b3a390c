#pragma once

// The record behind the Python class `SceneModel`: one compiled model and the
// element handles made for it once, at load time.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <pybind11/pybind11.h>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::model {

class PySceneModel {
public:
  explicit PySceneModel(tarvensim_core::model::Model model);

  const tarvensim_core::model::Model& model() const { return model_; }
  /// For settings changed in place between steps (options, report switches); no
  /// step runs while Python code holds the interpreter lock.
  tarvensim_core::model::Model& model_mut() { return model_; }
  /// The identity of the compiled model; scene data made from it carries the same.
  std::uint64_t uid() const { return uid_; }

  /// The `Link` handles, entry i for link i (filled by `new_py_object`).
  const std::vector<pybind11::object>& links() const { return links_; }

  /// Wraps a compiled model into a new Python `SceneModel` with its element handles.
  static pybind11::object new_py_object(tarvensim_core::model::Model model);

private:
  tarvensim_core::model::Model model_;
  std::uint64_t uid_;
  std::vector<pybind11::object> links_;
};

/// Raises ValueError "scene data belongs to another SceneModel" unless `data_uid`
/// is the identity of `model`.
void require_same_model(const PySceneModel& model, std::uint64_t data_uid);

}  // namespace tarvensim_python::model
