#include "mjcf_parser/pre_parse/include.hpp"

#include "mjcf_parser/pre_parse/source_tag.hpp"
#include "mjcf_parser/xml/dom.hpp"
#include "mjcf_parser/xml/escape.hpp"

#include <tarven_utils/path.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

namespace mjcf_parser::pre_parse {
namespace {

using common_compiler::AsyncLoad2Buf;
using common_compiler::CycleIncludeChecker;

class Expansion {
public:
  Expansion(std::string& out, CycleIncludeChecker& checker, const AsyncLoad2Buf& loader)
      : out_(out), checker_(checker), loader_(loader) {}

  /// Writes the expanded events of one document.
  std::expected<void, ParseError> document(std::string_view bytes, const std::optional<std::filesystem::path>& path,
                                           bool keep_root, std::size_t depth) {
    if (!tarven_utils::text::is_valid_utf8(bytes)) return std::unexpected(ParseError::read_failed("Invalid UTF-8"));
    std::expected<xml::Document, xml::XmlError> parsed = xml::parse_document(bytes, true);
    if (!parsed) return std::unexpected(ParseError::read_failed(parsed.error().message()));
    Context context{path, location_suffix(path), keep_root, depth};
    return nodes(parsed->nodes, context);
  }

private:
  struct Context {
    const std::optional<std::filesystem::path>& path;
    std::string suffix;
    bool keep_root;
    std::size_t depth;
  };

  std::expected<void, ParseError> nodes(const std::vector<xml::Node>& list, const Context& context) {
    for (const xml::Node& node : list) {
      if (const xml::Element* element = node.element()) {
        if (auto done = this->element(*element, context); !done) return done;
      } else {
        markup(*node.markup());
      }
    }
    return {};
  }

  std::expected<void, ParseError> element(const xml::Element& element, const Context& context) {
    // Names are compared as written: a prefixed name never matches.
    if (element.name == "mujoco" && !context.keep_root) return nodes(element.children, context);
    if (element.name == "include") {
      if (auto done = include(element, context); !done) return done;
      return nodes(element.children, context);
    }
    std::string name = tarven_utils::text::is_valid_utf8(element.name) ? element.name : std::string("unknown");
    out_ += '<';
    out_ += name;
    out_ += " __info=\"";
    out_ += xml::escape(source_tag(element.line, context.suffix));
    out_ += '"';
    for (const xml::Attribute& attribute : element.attributes) {
      out_ += ' ';
      out_ += attribute.name;
      out_ += "=\"";
      out_ += attribute.raw_value;
      out_ += '"';
    }
    if (element.children.empty()) {
      out_ += "/>";
      return {};
    }
    out_ += '>';
    if (auto done = nodes(element.children, context); !done) return done;
    out_ += "</" + name + ">";
    return {};
  }

  std::expected<void, ParseError> include(const xml::Element& element, const Context& context) {
    const xml::Attribute* file = nullptr;
    for (const xml::Attribute& attribute : element.attributes) {
      if (attribute.name == "file") file = &attribute;
    }
    if (file == nullptr)
      return std::unexpected(
          ParseError::read_failed(fmt::format("include element must have `file` attribute at line: {}", element.line)));
    if (!context.path)
      return std::unexpected(ParseError::invalid_path(tarven_utils::text::utf8_lossy(file->raw_value),
                                                      "relative include cannot be resolved without a source file path"));
    if (!tarven_utils::text::is_valid_utf8(file->raw_value))
      return std::unexpected(ParseError::read_failed("Invalid UTF-8 in include file path"));
    const std::filesystem::path& source = *context.path;
    if (source.empty() || !source.has_relative_path())
      return std::unexpected(
          ParseError::read_failed("Path has no parent: " + tarven_utils::text::utf8_lossy(source.native())));
    std::filesystem::path target =
        tarven_utils::path::normalize_path(source.parent_path() / std::filesystem::path(file->raw_value));
    std::string shown = tarven_utils::text::utf8_lossy(target.native());

    std::expected<common_compiler::IncludeGuard, common_compiler::error::CycleIncludeErr> guard = checker_.enter(target);
    if (!guard) return std::unexpected(ParseError{ParseError::CycleInclude{std::move(guard.error())}});
    if (context.depth + 1 > kMaxIncludeDepth)
      return std::unexpected(
          ParseError::read_failed(fmt::format("include nesting deeper than {} levels: {}", kMaxIncludeDepth, shown)));
    std::expected<std::string, tarven_utils::path::PathError> bytes = loader_.try_load_async(target);
    if (!bytes) return std::unexpected(ParseError::io(std::move(bytes.error())));
    if (out_.size() + bytes->size() > kMaxExpandedBytes)
      return std::unexpected(ParseError::read_failed(fmt::format("included text larger than 1 GiB: {}", shown)));
    std::optional<std::filesystem::path> included = target;
    if (auto done = document(*bytes, included, false, context.depth + 1); !done) return done;
    if (out_.size() > kMaxExpandedBytes)
      return std::unexpected(ParseError::read_failed(fmt::format("included text larger than 1 GiB: {}", shown)));
    return {};
  }

  void markup(const xml::Markup& markup) {
    switch (markup.kind) {
      case xml::Markup::Kind::text: out_ += markup.raw; break;
      case xml::Markup::Kind::cdata: out_ += "<![CDATA[" + markup.raw + "]]>"; break;
      case xml::Markup::Kind::comment: out_ += "<!--" + markup.raw + "-->"; break;
      case xml::Markup::Kind::processing_instruction:
      case xml::Markup::Kind::declaration: out_ += "<?" + markup.raw + "?>"; break;
      case xml::Markup::Kind::doctype: out_ += "<!DOCTYPE " + markup.raw + ">"; break;
    }
  }

  std::string& out_;
  CycleIncludeChecker& checker_;
  const AsyncLoad2Buf& loader_;
};

}  // namespace

std::expected<std::string, ParseError> extend_include_and_info(std::string_view document,
                                                               const std::optional<std::filesystem::path>& source_path,
                                                               const AsyncLoad2Buf& loader,
                                                               CycleIncludeChecker* checker) {
  CycleIncludeChecker own;
  CycleIncludeChecker& used = checker != nullptr ? *checker : own;
  std::optional<common_compiler::IncludeGuard> guard;
  if (source_path) {
    auto entered = used.enter(*source_path);
    if (!entered) return std::unexpected(ParseError{ParseError::CycleInclude{std::move(entered.error())}});
    guard.emplace(std::move(*entered));
  }
  std::string out;
  Expansion expansion(out, used, loader);
  if (auto done = expansion.document(document, source_path, true, 0); !done) return std::unexpected(std::move(done.error()));
  return out;
}

}  // namespace mjcf_parser::pre_parse
