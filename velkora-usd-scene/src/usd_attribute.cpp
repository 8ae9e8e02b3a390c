#include "velkora_usd_scene/usd_attribute.hpp"

#include <fmt/format.h>

#include <utility>

#include "usd/path.hpp"

namespace velkora_usd_scene {

UsdAttribute::UsdAttribute(std::shared_ptr<const usd::Stage> stage, const usd::Prim& prim, std::string name)
    : stage_(std::move(stage)),
      property_(prim.property(name)),
      name_(std::move(name)),
      path_(usd::property_path(prim.path, name_)) {
  if (property_ && property_->type != usd::SpecType::Attribute) property_ = nullptr;
}

std::optional<std::string> UsdAttribute::type_name() const {
  if (!property_ || property_->type_name.empty()) return std::nullopt;
  return property_->type_name;
}

std::optional<usd::Value> UsdAttribute::value() const {
  if (!property_ || !property_->default_value || property_->default_value->is_none()) return std::nullopt;
  return *property_->default_value;
}

std::string UsdAttribute::value_origin() const {
  if (!property_ || !property_->default_file) return stage_->path();
  if (property_->default_line == 0) return *property_->default_file;
  return fmt::format("{}:{}", *property_->default_file, property_->default_line);
}

std::optional<std::size_t> UsdAttribute::time_sample_count() const {
  return property_ ? property_->time_sample_count : std::nullopt;
}

std::optional<usd::Value> UsdAttribute::metadata(const std::string& field) const {
  if (!property_) return std::nullopt;
  auto found = property_->metadata.find(field);
  if (found == property_->metadata.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> UsdAttribute::connections() const { return property_ ? property_->targets : std::vector<std::string>{}; }

}  // namespace velkora_usd_scene
