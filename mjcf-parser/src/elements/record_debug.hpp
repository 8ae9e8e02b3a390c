#pragma once

// Diagnostic text of the records that some check messages print whole: the record
// name, then every field with its value in declaration order,
// `Light { name: Some("l"), class: None, ... }`.

#include "mjcf_parser/elements/light.hpp"
#include "mjcf_parser/elements/sensor.hpp"

#include <string>

namespace mjcf_parser::model {

std::string debug_text(const Light& light);
std::string debug_text(const SensorFrame& sensor);

}  // namespace mjcf_parser::model
