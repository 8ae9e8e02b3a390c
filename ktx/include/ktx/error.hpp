#pragma once

#include <string>

namespace ktx {

/// Why a KTX2 texture could not be made, written or read.
struct Error {
  enum class Kind {
    InvalidTexture,               ///< sizes, counts or format that make no texture
    NotKtx2,                      ///< the identifier is missing
    Malformed,                    ///< a header field, offset or length that does not fit
    UnsupportedFormat,            ///< a vkFormat this library does not read
    UnsupportedSupercompression,  ///< a scheme other than none and Zstandard
    Decompression,                ///< a Zstandard level that does not inflate to its size
    Io,                           ///< the file could not be opened, read or written
  };
  Kind kind = Kind::Malformed;
  std::string detail;

  /// "KTX2: <detail>".
  std::string message() const { return "KTX2: " + detail; }
};

}  // namespace ktx
