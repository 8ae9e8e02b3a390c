/*
 * Replaces `include` elements by the content of their files and gives each written element an
 * `__info` attribute with its line and file. The entry function registers the top path with the
 * cycle checker and runs one `Expansion`, which parses files and appends to a single output
 * string. Included documents go on the same stack as nested elements, so no recursion is involved.
 * Each included file keeps its guard until its level closes, so a file that leads back to itself
 * is refused, while one included twice in a row is not.
 */
#include "mjcf_parser/pre_parse/include.hpp"

#include "mjcf_parser/pre_parse/source_tag.hpp"
#include "mjcf_parser/utils/utf8_line.hpp"
#include "mjcf_parser/xml/dom.hpp"
#include "mjcf_parser/xml/escape.hpp"

#include <tarven_utils/nesting_limit.hpp>
#include <tarven_utils/path.hpp>
#include <tarven_utils/text_encoding.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

#include <memory>
#include <vector>

namespace mjcf_parser::pre_parse {
namespace {

using common_compiler::AsyncLoad2Buf;
using common_compiler::CycleIncludeChecker;

// Borrows the output, the checker and the loader, which must all outlive it. After a failed `run`
// the output holds only part of the text.
class Expansion {
public:
  Expansion(std::string& out, CycleIncludeChecker& checker, const AsyncLoad2Buf& loader)
      : out_(out), checker_(checker), loader_(loader) {}

  /// Writes the expanded events of the top document and of everything it includes.
  /// One explicit stack of node lists walks all of them in document order: an
  /// include's file is spliced in where the include stands, its own children after.
  /// Each file nests within the limit, the parse saw to that; an element that the
  /// splicing puts deeper is refused at its own file and line.
  std::expected<void, ParseError> run(std::string_view bytes, const std::optional<std::filesystem::path>& path) {
    std::expected<std::unique_ptr<Source>, ParseError> top = open(bytes, path, true, 0);
    if (!top) return std::unexpected(std::move(top.error()));
    push_document(std::move(*top), std::nullopt, 0);
    while (!stack_.empty()) {
      Level& level = stack_.back();
      // An empty list closes at once as well, so an empty document or an include without children
      // needs no special case.
      if (level.next == level.list->size()) {
        if (auto done = close(); !done) return done;
        continue;
      }
      // `next` moves on before the node is handled, so the walk later resumes at the following
      // sibling. Handling may push a level and reallocate the stack, which leaves `level`
      // dangling; `node` and `context` stay valid because they live in a heap-held Source.
      const xml::Node& node = (*level.list)[level.next++];
      const Context& context = *level.context;
      if (const xml::Element* element = node.element()) {
        if (auto done = this->element(*element, context, level.depth); !done) return done;
      } else {
        markup(*node.markup());
      }
    }
    return {};
  }

private:
  struct Context {
    // Unset when the top document came without a path, in which case its includes cannot be
    // resolved.
    std::optional<std::filesystem::path> path;
    std::string suffix;
    // True for the top document only. In included files the `mujoco` tags are dropped and their
    // children kept.
    bool keep_root;
    // Counts files, not elements: 0 for the top document and one more for each include on the way
    // down.
    std::size_t depth;
  };

  /// A parsed document with what its walk needs; the include guard of an included
  /// file is held until its content is written.
  struct Source {
    xml::Document document;
    Context context;
    // Stays empty for the top document, whose guard is held by `extend_include_and_info`.
    std::optional<common_compiler::IncludeGuard> guard;
  };

  /// A node list being written, its elements `depth` + 1 deep in the expanded text. A
  /// level ends by writing `closing`; the level of an included document also owns it
  /// and checks the size limit when it ends.
  struct Level {
    const std::vector<xml::Node>* list;
    std::size_t depth;
    std::size_t next = 0;
    // Points into a Source owned by this level or by one below it, which is therefore still alive
    // while this level is on the stack.
    const Context* context;
    std::string closing;
    std::unique_ptr<Source> source;
    // Also serves as the flag that makes `close` test the size limit.
    std::optional<std::string> included;  // the file's path as shown in messages
  };

  /// Parses one document; its syntax and encoding errors name its line and file.
  static std::expected<std::unique_ptr<Source>, ParseError> open(std::string_view file,
                                                                 const std::optional<std::filesystem::path>& path,
                                                                 bool keep_root, std::size_t depth) {
    std::string suffix = location_suffix(path);
    std::expected<std::string_view, std::string> text = tarven_utils::text::utf8_text(file);
    if (!text) return std::unexpected(ParseError::read_failed(text.error() + suffix));
    const std::string_view bytes = *text;
    // Checked ahead of the parse so that the message can name the line of the first bad byte.
    if (std::optional<std::size_t> line = utils::first_invalid_utf8_line(bytes))
      return std::unexpected(ParseError::read_failed(fmt::format("Invalid UTF-8 {}", source_tag(*line, suffix))));
    std::expected<xml::Document, xml::XmlError> parsed = xml::parse_document(bytes, true);
    if (!parsed) return std::unexpected(ParseError::read_failed(parsed.error().message() + suffix));
    return std::make_unique<Source>(Source{std::move(*parsed), Context{path, std::move(suffix), keep_root, depth}, {}});
  }


  // Both pointers are taken before `source` is moved. They stay good afterwards, because moving a
  // unique_ptr does not move the object it owns.
  void push_document(std::unique_ptr<Source> source, std::optional<std::string> included, std::size_t depth) {
    const std::vector<xml::Node>* list = &source->document.nodes;
    const Context* context = &source->context;
    stack_.push_back(Level{list, depth, 0, context, {}, std::move(source), std::move(included)});
  }

  void push_children(const xml::Element& element, const Context& context, std::string closing, std::size_t depth) {
    stack_.push_back(Level{&element.children, depth, 0, &context, std::move(closing), nullptr, std::nullopt});
  }

  std::expected<void, ParseError> close() {
    // The level is moved out before the pop, so its Source and include guard live until this
    // function returns, after the closing text is written.
    Level done = std::move(stack_.back());
    stack_.pop_back();
    out_ += done.closing;
    // Tested again at the end because the `__info` attributes and nested files can make the text
    // larger than the bytes counted at loading.
    if (done.included && out_.size() > kMaxExpandedBytes)
      return std::unexpected(ParseError::read_failed(fmt::format("included text larger than 1 GiB: {}", *done.included)));
    return {};
  }

  /// An element whose parent is `depth` deep in the expanded text.
  std::expected<void, ParseError> element(const xml::Element& element, const Context& context, std::size_t depth) {
    // Names are compared as written: a prefixed name never matches.
    if (element.name == "mujoco" && !context.keep_root) {
      // The element and its attributes leave no trace in the output, so its children keep the
      // depth of its parent.
      push_children(element, context, {}, depth);
      return {};
    }
    if (element.name == "include") {
      // Pushed before the file's content, because the level on top is written first. The include
      // writes no tag of its own, so `depth` does not grow.
      push_children(element, context, {}, depth);
      return include(element, context, depth);
    }
    // `depth + 1` is the depth of this element itself, so one exactly at the limit is still
    // written.
    if (depth + 1 > tarven_utils::kMaxNestingDepth)
      return std::unexpected(ParseError::read_failed(fmt::format(
          "{} {}", tarven_utils::nesting_too_deep_message(), source_tag(element.line, context.suffix))));
    // The same name goes into the closing tag, so a replaced name still gives a matching pair.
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
      // Written without escaping, unlike the tag above, so the value must still carry the entities
      // of its source text.
      out_ += attribute.raw_value;
      out_ += '"';
    }
    // `<a></a>` therefore comes out as `<a .../>`.
    if (element.children.empty()) {
      out_ += "/>";
      return {};
    }
    out_ += '>';
    push_children(element, context, "</" + name + ">", depth + 1);
    return {};
  }

  /// Checks and loads the file of an include, whose children are already on the
  /// stack, and puts the file's content above them.
  std::expected<void, ParseError> include(const xml::Element& element, const Context& context, std::size_t depth) {
    const xml::Attribute* file = nullptr;
    for (const xml::Attribute& attribute : element.attributes) {
      if (attribute.name == "file") file = &attribute;
    }
    if (file == nullptr)
      return std::unexpected(
          ParseError::read_failed(fmt::format("include element must have `file` attribute {}",
                                              source_tag(element.line, context.suffix))));
    // Applies even to an absolute `file` value, since the test comes before the value is looked
    // at.
    if (!context.path)
      return std::unexpected(ParseError::invalid_path(tarven_utils::text::utf8_lossy(file->raw_value),
                                                      fmt::format("relative include cannot be resolved without a source file path {}",
                                                                  source_tag(element.line, context.suffix))));
    if (!tarven_utils::text::is_valid_utf8(file->raw_value))
      return std::unexpected(ParseError::read_failed(
          fmt::format("Invalid UTF-8 in include file path {}", source_tag(element.line, context.suffix))));
    const std::filesystem::path& source = *context.path;
    // An empty path or a bare root has no directory to resolve the include against.
    if (source.empty() || !source.has_relative_path())
      return std::unexpected(
          ParseError::read_failed("Path has no parent: " + tarven_utils::text::utf8_lossy(source.native())));
    // The file is sought relative to the including file, not the top one: `../parts/arm.xml` in
    // `models/robot.xml` starts as `models/../parts/arm.xml`. Normalizing comes before the cycle
    // check so that it does not work on such raw spellings.
    std::filesystem::path target =
        tarven_utils::path::normalize_path(source.parent_path() / std::filesystem::path(file->raw_value));
    std::string shown = tarven_utils::text::utf8_lossy(target.native());

    // Entered before the depth test and the load, so a cycle is reported as a cycle and the file
    // is not read again. An early return below releases the guard.
    std::expected<common_compiler::IncludeGuard, common_compiler::error::CycleIncludeErr> guard = checker_.enter(target);
    if (!guard) return std::unexpected(ParseError{ParseError::CycleInclude{std::move(guard.error())}});
    // The top document has depth 0, so files at depths 1 to `kMaxIncludeDepth` are accepted.
    if (context.depth + 1 > kMaxIncludeDepth)
      return std::unexpected(
          ParseError::read_failed(fmt::format("include nesting deeper than {} levels: {}", kMaxIncludeDepth, shown)));
    std::expected<std::string, tarven_utils::path::PathError> bytes = loader_.try_load_async(target);
    if (!bytes) return std::unexpected(ParseError::io(std::move(bytes.error()), source_tag(element.line, context.suffix)));
    // Refuses the file before the work of parsing it; growth during the expansion is left to
    // `close`.
    if (out_.size() + bytes->size() > kMaxExpandedBytes)
      return std::unexpected(ParseError::read_failed(fmt::format("included text larger than 1 GiB: {}", shown)));
    std::expected<std::unique_ptr<Source>, ParseError> included = open(*bytes, target, false, context.depth + 1);
    if (!included) return std::unexpected(std::move(included.error()));
    (*included)->guard.emplace(std::move(*guard));
    // The content takes the include's own `depth`, so its elements become children of the element
    // around the include.
    push_document(std::move(*included), std::move(shown), depth);
    return {};
  }

  // Puts back the delimiters around `raw`; the content itself goes out unchanged.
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
  std::vector<Level> stack_;
};

}  // namespace

std::expected<std::string, ParseError> extend_include_and_info(std::string_view document,
                                                               const std::optional<std::filesystem::path>& source_path,
                                                               const AsyncLoad2Buf& loader,
                                                               CycleIncludeChecker* checker) {
  CycleIncludeChecker own;
  // A caller that is already inside an include chain can pass its checker, so that cycles across
  // both are seen. Otherwise a local one covers this call alone.
  CycleIncludeChecker& used = checker != nullptr ? *checker : own;
  // Declared after `own` so that it is destroyed first, and held through `run` so that an include
  // of the top file is caught.
  std::optional<common_compiler::IncludeGuard> guard;
  if (source_path) {
    auto entered = used.enter(*source_path);
    if (!entered) return std::unexpected(ParseError{ParseError::CycleInclude{std::move(entered.error())}});
    guard.emplace(std::move(*entered));
  }
  std::string out;
  Expansion expansion(out, used, loader);
  if (auto done = expansion.run(document, source_path); !done) return std::unexpected(std::move(done.error()));
  return out;
}

}  // namespace mjcf_parser::pre_parse
