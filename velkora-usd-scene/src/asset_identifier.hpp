#pragma once

#include <string>

namespace velkora_usd_scene {

/// Where an asset path points, anchored at the file `anchor` the way a resolver without
/// search paths does it: absolute paths and paths starting with "./" or "../" are
/// anchored always; any other relative path is a search path, anchored only when the
/// anchored file exists and kept as written otherwise. The result is lexically normal.
std::string create_identifier(const std::string& asset, const std::string& anchor);

}  // namespace velkora_usd_scene
