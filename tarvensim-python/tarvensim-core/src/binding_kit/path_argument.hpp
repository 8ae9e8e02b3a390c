#pragma once

// A path argument as `path_value` reads it (binding_kit/arguments.hpp): a str, bytes,
// or any os.PathLike, as open() takes it.

#include "binding_kit/typed_argument.hpp"

namespace tarvensim_python::binding_kit {

inline constexpr char kPathAnnotation[] = "str | bytes | os.PathLike[str] | os.PathLike[bytes]";

using PathArg = TypedArgument<kPathAnnotation>;

}  // namespace tarvensim_python::binding_kit
