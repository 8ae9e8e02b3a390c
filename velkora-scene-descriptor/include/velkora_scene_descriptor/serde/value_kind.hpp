#pragma once

// The value kinds a declared field may hold, with the expecting text that
// "invalid type" and "invalid length" messages name for each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace velkora_scene_descriptor::serde {

/// Numbers read from a document: floats of 32 and 64 bits and the integer widths
/// the records use. std::size_t and std::uint64_t are one type here; it is the
/// unsigned size ("usize") of counts and indices.
template <class T>
concept Number = std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::uint8_t> ||
                 std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t> ||
                 std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int8_t> ||
                 std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                 std::is_same_v<T, std::int64_t>;

static_assert(std::is_same_v<std::size_t, std::uint64_t>, "usize is the 64-bit unsigned integer");

/// "f32", "u8", "usize", ...
template <Number T>
constexpr std::string_view number_expecting() {
  if constexpr (std::is_same_v<T, float>) return "f32";
  else if constexpr (std::is_same_v<T, double>) return "f64";
  else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "usize";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

inline constexpr std::string_view bool_expecting = "a boolean";
inline constexpr std::string_view string_expecting = "a string";
inline constexpr std::string_view path_expecting = "path string";
inline constexpr std::string_view sequence_expecting = "a sequence";
inline constexpr std::string_view map_expecting = "a map";
inline constexpr std::string_view matrix_array_expecting = "a matrix array";
inline constexpr std::string_view unit_expecting = "unit";

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
concept Optional = IsOptional<T>::value;

template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};
template <class T>
concept List = IsList<T>::value;

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};
template <class T>
concept Set = IsSet<T>::value;

template <class T>
struct IsFixedArray : std::false_type {};
template <class T, std::size_t N>
struct IsFixedArray<std::array<T, N>> : std::true_type {};
template <class T>
concept FixedArray = IsFixedArray<T>::value;

template <class T>
struct IsNameMap : std::false_type {};
template <class V, class C, class A>
struct IsNameMap<std::map<std::string, V, C, A>> : std::true_type {};
template <class V, class H, class E, class A>
struct IsNameMap<std::unordered_map<std::string, V, H, E, A>> : std::true_type {};
template <class T>
concept NameMap = IsNameMap<T>::value;

/// "an array of length N" ("an empty array" for N = 0).
std::string fixed_array_expecting(std::size_t length);

/// Vectors and quaternions: exactly `size` numbers in storage order (a quaternion
/// x, y, z, w, taken as written).
template <class T>
struct MatrixArrayTraits {
  static constexpr bool is_matrix_array = false;
};

template <class S, int R, int O, int MR, int MC>
  requires(R > 0)
struct MatrixArrayTraits<Eigen::Matrix<S, R, 1, O, MR, MC>> {
  static constexpr bool is_matrix_array = true;
  using Scalar = S;
  static constexpr std::size_t size = static_cast<std::size_t>(R);
  static S* data(Eigen::Matrix<S, R, 1, O, MR, MC>& value) { return value.data(); }
};

template <class S, int O>
struct MatrixArrayTraits<Eigen::Quaternion<S, O>> {
  static constexpr bool is_matrix_array = true;
  using Scalar = S;
  static constexpr std::size_t size = 4;
  static S* data(Eigen::Quaternion<S, O>& value) { return value.coeffs().data(); }
};

template <class T>
concept MatrixArray = MatrixArrayTraits<T>::is_matrix_array;

}  // namespace velkora_scene_descriptor::serde
