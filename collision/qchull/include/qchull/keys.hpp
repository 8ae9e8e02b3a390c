#pragma once

// Keys of the two slabs a quickhull mesh lives in: slot index in the low 32 bits,
// generation in the high 32 bits. Face and half-edge keys are distinct types so
// that one can never be looked up in the other's slab.

#include <cstdint>
#include <string>

namespace qchull::keys {

struct FaceKey {
  explicit FaceKey(std::uint64_t raw) : raw_(raw) {}
  std::uint64_t value() const { return raw_; }
  friend bool operator==(FaceKey a, FaceKey b) = default;

private:
  std::uint64_t raw_;
};

struct HalfEdgeKey {
  explicit HalfEdgeKey(std::uint64_t raw) : raw_(raw) {}
  std::uint64_t value() const { return raw_; }
  friend bool operator==(HalfEdgeKey a, HalfEdgeKey b) = default;

private:
  std::uint64_t raw_;
};

/// "FaceKey(<raw>)" and "HalfEdgeKey(<raw>)".
std::string debug(FaceKey key);
std::string debug(HalfEdgeKey key);

}  // namespace qchull::keys
