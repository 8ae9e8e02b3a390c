#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usd/stage.hpp"
#include "usd/value.hpp"

namespace velkora_usd_scene {

/// One attribute of a prim by name, authored or not; it keeps the stage alive.
class UsdAttribute {
 public:
  UsdAttribute(std::shared_ptr<const usd::Stage> stage, const usd::Prim& prim, std::string name);

  /// The full property path: prim path, '.', name.
  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  /// The authored type name; none when no opinion authors the attribute.
  std::optional<std::string> type_name() const;
  /// The value at the default time; none when there is none or it is blocked.
  std::optional<usd::Value> value() const;
  /// Where the value is written, for messages: "<file>:<line>", or "<file>" when its layer
  /// has no lines; the stage's root file when there is no value.
  std::string value_origin() const;
  /// The number of time samples; none when none are authored.
  std::optional<std::size_t> time_sample_count() const;
  /// The composed value of a metadata field of the attribute; none when not authored.
  std::optional<usd::Value> metadata(const std::string& field) const;
  /// The connection sources, in authored order.
  std::vector<std::string> connections() const;

 private:
  std::shared_ptr<const usd::Stage> stage_;
  const usd::Property* property_;
  std::string name_;
  std::string path_;
};

}  // namespace velkora_usd_scene
