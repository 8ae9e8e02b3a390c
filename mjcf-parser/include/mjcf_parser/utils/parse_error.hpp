#pragma once

// The error of the MJCF reader front end and of the element checks. Its display
// text (`message()`) is what callers put into their own messages.

#include <common_compiler/error.hpp>
#include <tarven_utils/path.hpp>

#include <filesystem>
#include <string>
#include <variant>

namespace mjcf_parser {

struct ParseError {
  struct Io {
    tarven_utils::path::PathError error;
    std::string where;  // the source tag of the element that asked for the file, if any
  };
  struct DeserializeXml {
    std::string message;  // the XML reader's own text
  };
  struct ParseArray {};
  struct ParseFromString {};
  struct MissingAttribute {
    std::string name;
  };
  struct InvalidParentTag {
    std::string tag;
    std::string parent;
  };
  struct MissingParentTag {};
  struct MultipleOrientation {};
  struct Validation {
    std::string message;
  };
  struct InvalidAttributeValue {
    std::string element;
    std::string attribute;
    std::string value;
  };
  struct ReadFailed {
    std::string message;
  };
  struct InvalidPath {
    std::filesystem::path path;
    std::string reason;
  };
  struct CycleInclude {
    common_compiler::error::CycleIncludeErr error;
  };
  struct Other {
    std::string message;
  };

  std::variant<Io, DeserializeXml, ParseArray, ParseFromString, MissingAttribute, InvalidParentTag, MissingParentTag,
               MultipleOrientation, Validation, InvalidAttributeValue, ReadFailed, InvalidPath, CycleInclude, Other>
      value;

  static ParseError io(tarven_utils::path::PathError error, std::string where = {}) {
    return {Io{std::move(error), std::move(where)}};
  }
  static ParseError validation(std::string message) { return {Validation{std::move(message)}}; }
  static ParseError read_failed(std::string message) { return {ReadFailed{std::move(message)}}; }
  static ParseError invalid_path(std::filesystem::path path, std::string reason) {
    return {InvalidPath{std::move(path), std::move(reason)}};
  }
  static ParseError other(std::string message) { return {Other{std::move(message)}}; }

  /// The display text of the kind ("I/O error: {}" with " {where}" when known, "Deserialize XML error: {}",
  /// "Parse array failed", "Invalid path `{}`: {}", ... or the message unchanged).
  std::string message() const;
};

}  // namespace mjcf_parser
