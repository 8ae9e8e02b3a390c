/*
 * Serializes a solver dump to indented JSON text. A small writer appends to one string and keeps a
 * stack of open brackets, from which it derives commas, line breaks and indentation. The free
 * functions walk the dump structure and emit members in a fixed order, passing the same writer
 * along. Each begin call needs its matching end call, in nested order, before the text is taken.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dump/solver_dump.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

namespace {

/// Pretty JSON text built member by member: every value on its own line, two
/// spaces per nesting level.
class JsonText {
 public:
  // Moves the text out, so the writer is finished after this call.
  std::string take() { return std::move(text_); }

  /// Opens an object; `key` is empty for an array element or the document.
  void begin_object(std::string_view key) { open(key, '{'); }
  void end_object() { close('}'); }
  void begin_array(std::string_view key) { open(key, '['); }
  void end_array() { close(']'); }

  void number(std::string_view key, std::uint64_t value) { scalar(key, fmt::format("{}", value)); }
  // JSON has no notation for NaN or infinity, so such values become null. In an array the null
  // still occupies its slot, which keeps later elements at their index.
  void number(std::string_view key, float value) {
    scalar(key, std::isfinite(value) ? tarven_utils::text::debug(value) : std::string("null"));
  }
  void boolean(std::string_view key, bool value) { scalar(key, value ? "true" : "false"); }
  void string(std::string_view key, std::string_view value) { scalar(key, quoted(value)); }
  void null(std::string_view key) { scalar(key, "null"); }

  template <class T>
  void array(std::string_view key, const std::vector<T>& values) {
    begin_array(key);
    for (const T& value : values) number({}, value);
    end_array();
  }
  // An absent vector is written as null and a present but empty one as [], so a reader can tell
  // the two apart.
  template <class T>
  void optional_array(std::string_view key, const std::optional<std::vector<T>>& values) {
    if (values)
      array(key, *values);
    else
      null(key);
  }

 private:
  // One entry per open object or array. It records whether anything has been written inside yet,
  // which decides both the comma before the next member and the layout of the closing bracket.
  struct Level {
    bool empty = true;
  };

  /// Starts the next member or element: a comma after the previous one, a new
  /// line, the indentation and the key.
  void start(std::string_view key) {
    // With no level open this is the document's root value, which gets no comma, line break or
    // indentation.
    if (!levels_.empty()) {
      // The comma is written in front of a later member instead of behind the earlier one, so no
      // trailing comma can appear before a closing bracket.
      if (!levels_.back().empty) text_ += ',';
      levels_.back().empty = false;
      text_ += '\n';
      // The depth counts the levels already open: a member of the root object is indented by 2
      // spaces, a member of an object inside it by 4.
      text_.append(2 * levels_.size(), ' ');
    }
    if (!key.empty()) {
      text_ += quoted(key);
      text_ += ": ";
    }
  }
  void scalar(std::string_view key, std::string_view value) {
    start(key);
    text_ += value;
  }
  void open(std::string_view key, char bracket) {
    // The bracket counts as a member of the enclosing level, so start() has to run before the new
    // level is pushed; otherwise the comma and indentation would be taken from the new, empty
    // level.
    start(key);
    text_ += bracket;
    levels_.push_back({});
  }
  // Needs an open level, since back() on an empty vector is undefined. The bracket character comes
  // from the caller and is not checked against the one that opened the level.
  void close(char bracket) {
    const bool empty = levels_.back().empty;
    // Popping first makes the indentation below that of the parent, which lines the closing
    // bracket up with the line that opened it. An empty level skips the line break and comes out
    // as {} or [].
    levels_.pop_back();
    if (!empty) {
      text_ += '\n';
      text_.append(2 * levels_.size(), ' ');
    }
    text_ += bracket;
  }

  static std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (const char ch : value) {
      switch (ch) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
          // characters without the cast. With it they are copied unchanged.
          if (static_cast<unsigned char>(ch) < 0x20)
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(ch)));
          else
            out += ch;
      }
    }
    out += '"';
    return out;
  }

  std::string text_;
  std::vector<Level> levels_;
};

void write_csr(JsonText& json, std::string_view key, const CsrDump& csr) {
  json.begin_object(key);
  json.array("row_offsets", csr.row_offsets);
  json.array("col_indices", csr.col_indices);
  json.array("values", csr.values);
  json.number("n_cols", csr.n_cols);
  json.end_object();
}

void write_iteration(JsonText& json, std::string_view key, const IterationResultDump& result) {
  json.begin_object(key);
  json.boolean("discoverage", result.discoverage);
  json.number("residual", result.residual);
  json.number("num_iter", result.num_iter);
  json.end_object();
}

// Writes one object per label, in vector order. The normal_jacobi_index key is present even when
// the value is not, as null, so the objects share the same set of keys.
void write_labels(JsonText& json, std::string_view key, const std::vector<RowLabel>& labels) {
  json.begin_array(key);
  for (const RowLabel& label : labels) {
    json.begin_object({});
    json.number("index", label.index);
    json.number("global_index", label.global_index);
    json.string("kind", label.kind);
    json.string("label", label.label);
    if (label.normal_jacobi_index)
      json.number("normal_jacobi_index", *label.normal_jacobi_index);
    else
      json.null("normal_jacobi_index");
    json.end_object();
  }
  json.end_array();
}

void write_input(JsonText& json, const SolverDumpInput& in) {
  json.begin_object("input");
  json.array("v", in.v);
  json.begin_object("inv_h");
  json.array("values", in.inv_h.values);
  json.array("block_row_offsets", in.inv_h.block_row_offsets);
  json.array("block_element_offsets", in.inv_h.block_element_offsets);
  json.end_object();
  write_csr(json, "J_uni", in.J_uni);
  write_csr(json, "J_eq", in.J_eq);
  json.array("lambda", in.lambda);
  json.optional_array("eq_lambda", in.eq_lambda);
  json.array("uni_bounciness", in.uni_bounciness);
  json.array("uni_velocity_bias", in.uni_velocity_bias);
  json.array("uni_position_error", in.uni_position_error);
  json.array("uni_inv_eff_mass_scale", in.uni_inv_eff_mass_scale);
  json.array("uni_inv_eff_mass_add", in.uni_inv_eff_mass_add);
  json.array("uni_inv_eff_mass_floor", in.uni_inv_eff_mass_floor);
  json.array("uni_lambda_lower_bound", in.uni_lambda_lower_bound);
  json.array("uni_lambda_upper_bound", in.uni_lambda_upper_bound);
  json.begin_array("uni_tangent_friction");
  for (const auto& friction : in.uni_tangent_friction) {
    // A row without friction data is written as null instead of being left out, so an element's
    // position in the array still equals its index in the source vector.
    if (!friction) {
      json.null({});
      continue;
    }
    json.begin_object({});
    json.number("friction", friction->friction);
    json.number("normal_jacobi_index", friction->normal_jacobi_index);
    json.end_object();
  }
  json.end_array();
  json.array("eq_position_error", in.eq_position_error);
  json.array("eq_inv_eff_mass_scale", in.eq_inv_eff_mass_scale);
  json.array("eq_inv_eff_mass_add", in.eq_inv_eff_mass_add);
  json.end_object();
}

}  // namespace

std::string to_json(const SolverDump& dump) {
  JsonText json;
  // The empty key marks the root object, which stays open until the last end_object() below.
  json.begin_object({});
  json.number("schema_version", dump.schema_version);
  json.number("sequence", dump.sequence);
  json.string("scene", dump.scene);
  json.string("backend", dump.backend);
  json.string("solver_type", dump.solver_type);
  json.begin_object("options");
  json.number("dt", dump.options.dt);
  json.number("max_iterations", dump.options.max_iterations);
  json.number("tolerance", dump.options.tolerance);
  json.number("relaxation", dump.options.relaxation);
  json.end_object();
  write_input(json, dump.input);
  json.begin_object("output");
  json.array("velocity", dump.output.velocity);
  json.array("lambda", dump.output.lambda);
  json.optional_array("eq_lambda", dump.output.eq_lambda);
  write_iteration(json, "equality_iter_result", dump.output.equality_iter_result);
  write_iteration(json, "unilateral_iter_result", dump.output.unilateral_iter_result);
  json.end_object();
  json.begin_object("row_labels");
  write_labels(json, "equality", dump.row_labels.equality);
  write_labels(json, "unilateral", dump.row_labels.unilateral);
  json.end_object();
  json.end_object();
  return json.take();
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
