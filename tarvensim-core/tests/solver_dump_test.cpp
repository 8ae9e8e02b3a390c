/*
 * Pins the format and the rules of the solver dump on hand-made values, without running a solver.
 * One test turns a small dump into text with to_json and compares all of it; the next two check
 * pieces such a dump is filled with, the row labels and the copied matrices. The rest cover which
 * solves are dumped and where: text becomes numbers, variables become a DumpConfig, selects()
 * filters by sequence and solver type, and dump_file_path names the file. The tests share no
 * mutable state, so their order does not matter.
 */
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/solver/dump/dump_config.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/dump/solver_dump.hpp"

namespace solver_dump_test {

namespace {

using namespace tarvensim_core::algorithm::impulse_method::solver::dump;
using tarvensim_core::algorithm::impulse_method::solver::common::SolverType;
namespace fs = std::filesystem;

// JSON has no literal for NaN, so this value must come out as null.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A dump of one DOF, a contact normal row with a friction row, no equality row.
SolverDump small_dump() {
  SolverDump dump;
  dump.sequence = 42;
  // The quotes in the name force the writer to escape them.
  dump.scene = "lab \"A\"";
  dump.backend = "primal_newton";
  dump.solver_type = "Newton";
  dump.options = {0.01f, 20, 1e-6f, 1.0f};
  SolverDumpInput& in = dump.input;
  in.v = {0.5f, kNaN};
  in.inv_h = {{0.25f}, {0, 1}, {0, 1}};
  // Row r owns the entries from offset r up to offset r + 1: row 0 has 1.0 at column 0, row 1 has
  // -2.0 at column 1.
  in.J_uni = {{0, 1, 2}, {0, 1}, {1.0f, -2.0f}, 2};
  // Zero rows still need the leading offset 0, as there is one offset more than there are rows.
  in.J_eq = {{0}, {}, {}, 2};
  in.lambda = {0.0f, 0.5f};
  in.uni_bounciness = {0.0f, 0.0f};
  in.uni_velocity_bias = {0.0f, 0.0f};
  in.uni_position_error = {-0.1f, 0.0f};
  in.uni_inv_eff_mass_scale = {1.0f, 1.0f};
  in.uni_inv_eff_mass_add = {0.0f, 0.0f};
  in.uni_inv_eff_mass_floor = {0.0f, 0.25f};
  in.uni_lambda_lower_bound = {0.0f, 0.0f};
  // An infinite bound becomes null, like NaN. 1e26f is finite and shows that numbers are printed
  // with the shortest digits that identify a float; printed as a double it would read about
  // 1.0000000254e26.
  in.uni_lambda_upper_bound = {std::numeric_limits<float>::infinity(), 1e26f};
  // nullopt leaves row 0 a normal row; the record makes row 1 a friction row whose normal is row
  // 0.
  in.uni_tangent_friction = {std::nullopt, FrictionDump{0.5f, 0}};
  // Filled by position: velocity, lambda, eq_lambda, the equality result left at its defaults,
  // then the unilateral result. The negative zero must keep its sign in the text.
  dump.output = {{1.5f, -0.0f}, {2.0f, -1.0f}, std::nullopt, {}, {true, 3e-7f, 7}};
  // Built from the same friction list as the input, so the labels and the rows agree. With 0
  // equality rows, global and local indices coincide.
  dump.row_labels = row_labels(0, in.uni_tangent_friction);
  return dump;
}

TEST(SolverDumpTest, DocumentTextHasItsKeysInOrderAndNullForNonFinite) {
  // Backslashes in a raw string are plain characters, so the escapes below are exactly what the
  // JSON text holds. Unset optionals still appear, as null, and empty lists as [].
  const std::string expected = R"({
  "schema_version": 1,
  "sequence": 42,
  "scene": "lab \"A\"",
  "backend": "primal_newton",
  "solver_type": "Newton",
  "options": {
    "dt": 0.01,
    "max_iterations": 20,
    "tolerance": 1e-6,
    "relaxation": 1.0
  },
  "input": {
    "v": [
      0.5,
      null
    ],
    "inv_h": {
      "values": [
        0.25
      ],
      "block_row_offsets": [
        0,
        1
      ],
      "block_element_offsets": [
        0,
        1
      ]
    },
    "J_uni": {
      "row_offsets": [
        0,
        1,
        2
      ],
      "col_indices": [
        0,
        1
      ],
      "values": [
        1.0,
        -2.0
      ],
      "n_cols": 2
    },
    "J_eq": {
      "row_offsets": [
        0
      ],
      "col_indices": [],
      "values": [],
      "n_cols": 2
    },
    "lambda": [
      0.0,
      0.5
    ],
    "eq_lambda": null,
    "uni_bounciness": [
      0.0,
      0.0
    ],
    "uni_velocity_bias": [
      0.0,
      0.0
    ],
    "uni_position_error": [
      -0.1,
      0.0
    ],
    "uni_inv_eff_mass_scale": [
      1.0,
      1.0
    ],
    "uni_inv_eff_mass_add": [
      0.0,
      0.0
    ],
    "uni_inv_eff_mass_floor": [
      0.0,
      0.25
    ],
    "uni_lambda_lower_bound": [
      0.0,
      0.0
    ],
    "uni_lambda_upper_bound": [
      null,
      1e26
    ],
    "uni_tangent_friction": [
      null,
      {
        "friction": 0.5,
        "normal_jacobi_index": 0
      }
    ],
    "eq_position_error": [],
    "eq_inv_eff_mass_scale": [],
    "eq_inv_eff_mass_add": []
  },
  "output": {
    "velocity": [
      1.5,
      -0.0
    ],
    "lambda": [
      2.0,
      -1.0
    ],
    "eq_lambda": null,
    "equality_iter_result": {
      "discoverage": false,
      "residual": 0.0,
      "num_iter": 0
    },
    "unilateral_iter_result": {
      "discoverage": true,
      "residual": 3e-7,
      "num_iter": 7
    }
  },
  "row_labels": {
    "equality": [],
    "unilateral": [
      {
        "index": 0,
        "global_index": 0,
        "kind": "normal",
        "label": "uni[0] normal",
        "normal_jacobi_index": null
      },
      {
        "index": 1,
        "global_index": 1,
        "kind": "coulomb_tangent",
        "label": "uni[1] coulomb_tangent",
        "normal_jacobi_index": 0
      }
    ]
  }
})";
  // Comparing the whole text also pins the indentation and the absence of a final newline.
  EXPECT_EQ(to_json(small_dump()), expected);
}

TEST(SolverDumpTest, RowLabelsNumberEqualityRowsFirst) {
  // The global index is the number of equality rows plus the local index: unilateral row 1 becomes
  // 2 + 1 = 3, while its label keeps the local 1.
  const RowLabels labels = row_labels(2, {std::nullopt, FrictionDump{0.3f, 0}});
  ASSERT_EQ(labels.equality.size(), 2u);
  EXPECT_EQ(labels.equality[1].label, "eq[1]");
  EXPECT_EQ(labels.equality[1].kind, "equality");
  EXPECT_EQ(labels.equality[1].global_index, 1u);
  EXPECT_FALSE(labels.equality[1].normal_jacobi_index);
  EXPECT_EQ(labels.unilateral[1].global_index, 3u);
  EXPECT_EQ(labels.unilateral[1].label, "uni[1] coulomb_tangent");
  // The normal is named by its local unilateral index, 0, not by its global index, 2.
  EXPECT_EQ(labels.unilateral[1].normal_jacobi_index, std::optional<std::uint64_t>(0));
  EXPECT_EQ(labels.unilateral[0].label, "uni[0] normal");
}

TEST(SolverDumpTest, MatricesAreCopiedRowByRowAndBlockByBlock) {
  // Row 1 is empty, seen from the repeated offset 2; row 0 has columns 0 and 3, row 2 has column
  // 1.
  const std::vector<std::uint64_t> offsets = {0, 2, 2, 3}, cols = {0, 3, 1};
  const std::vector<float> values = {1.0f, 2.0f, 3.0f};
  const CsrDump csr = csr_dump({offsets, cols, values, 4});
  EXPECT_EQ(csr.row_offsets, offsets);
  EXPECT_EQ(csr.col_indices, cols);
  EXPECT_EQ(csr.values, values);
  EXPECT_EQ(csr.n_cols, 4u);

  // A 2×2 block and a 1×1 block: rows end at 2 and 3, values at 2·2 = 4 and 4 + 1 = 5.
  const std::vector<float> blocks = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  const std::vector<std::uint64_t> rows = {0, 2, 3}, elements = {0, 4, 5};
  const BlockDiagonalDump bd = block_diagonal_dump({blocks, rows, elements, {}});
  EXPECT_EQ(bd.values, blocks);
  EXPECT_EQ(bd.block_row_offsets, rows);
  EXPECT_EQ(bd.block_element_offsets, elements);

  const std::vector<std::uint64_t> zero = {0};
  const BlockDiagonalDump none = block_diagonal_dump({{}, zero, zero, {}});
  EXPECT_TRUE(none.values.empty());
  EXPECT_EQ(none.block_row_offsets, zero);
  EXPECT_EQ(none.block_element_offsets, zero);
}

TEST(SolverDumpTest, NumbersAreWholeUnsignedDecimals) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // The two long numbers are the largest 64-bit value and that value plus one, which must be
  // refused rather than wrap to 0. One leading plus sign is accepted, blanks are not trimmed.
  const Case cases[] = {
      {"3", 3},
      {"+3", 3},
      {"007", 7},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"3 ", std::nullopt},
      {" 3", std::nullopt},
      {"-3", std::nullopt},
      {"3x", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"++3", std::nullopt},
  };
  // The quotes around the text make leading and trailing blanks visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(parse_dump_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(SolverDumpTest, ConfigurationSelectsBySequenceAndSolverType) {
  struct Case {
    const char* name;
    const char* limit;
    const char* sequences;
    const char* solvers;
    std::vector<std::uint64_t> selected;  // among 0 … 7, for Newton
  };
  const std::vector<std::uint64_t> all = {0, 1, 2, 3, 4, 5, 6, 7};
  // A limit that does not parse filters nothing, whereas 0 selects nothing. Unreadable items of a
  // sequence list are dropped, and a list with none left filters nothing; an unmatched solver name
  // still counts and selects nothing. Filters combine: limit 7 keeps 0 to 6, the list 2,6,7 then
  // leaves 2 and 6.
  const Case cases[] = {
      {"no filter", nullptr, nullptr, nullptr, all},
      {"limit 3", "3", nullptr, nullptr, {0, 1, 2}},
      {"limit +3", "+3", nullptr, nullptr, {0, 1, 2}},
      {"limit with a blank", "3 ", nullptr, nullptr, all},
      {"negative limit", "-3", nullptr, nullptr, all},
      {"limit of letters", "abc", nullptr, nullptr, all},
      {"limit 0", "0", nullptr, nullptr, {}},
      {"sequences", nullptr, " 5 , x ,7", nullptr, {5, 7}},
      {"sequences of letters only", nullptr, "a,b", nullptr, all},
      {"solver in lower case", nullptr, nullptr, "newton", all},
      {"other solver", nullptr, nullptr, "pgs", {}},
      {"solvers with blanks", nullptr, nullptr, " PGS , NEWTON ", all},
      {"commas and blanks only", nullptr, nullptr, " , ,,", all},
      {"prefix of a name", nullptr, nullptr, "newt", {}},
      {"all filters", "7", "2,6,7", "Newton", {2, 6}},
      {"limit not UTF-8", "\xff", nullptr, nullptr, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The directory must be given here, since without one nothing is selected, whatever the
    // filters say.
    const DumpConfig config = DumpConfig::from_variables("/tmp/dumps", nullptr, c.limit, c.sequences, c.solvers);
    std::vector<std::uint64_t> selected;
    for (std::uint64_t s = 0; s < 8; ++s)
      if (config.selects(s, SolverType::Newton)) selected.push_back(s);
    EXPECT_EQ(selected, c.selected);
  }
  EXPECT_TRUE(DumpConfig::from_variables("d", nullptr, nullptr, nullptr, "pgs").selects(0, SolverType::PGS));
  EXPECT_FALSE(DumpConfig::from_variables(nullptr, nullptr, nullptr, nullptr, nullptr).selects(0, SolverType::Newton));
  EXPECT_EQ(DumpConfig::from_variables("d", nullptr, nullptr, nullptr, nullptr).scene, "unknown");
  // The byte C3 opens a two-byte UTF-8 sequence that "(" cannot continue, so the name is replaced
  // as if unset.
  EXPECT_EQ(DumpConfig::from_variables("d", "\xc3(", nullptr, nullptr, nullptr).scene, "unknown");
  // Unlike the items of the lists, the scene name keeps its blanks.
  EXPECT_EQ(DumpConfig::from_variables("d", " stack ", nullptr, nullptr, nullptr).scene, " stack ");
  EXPECT_EQ(DumpConfig::from_variables("", nullptr, nullptr, nullptr, nullptr).dir, fs::path(""));
}

TEST(SolverDumpTest, FileNamesPadTheSequenceToSixDigits) {
  EXPECT_EQ(dump_file_path("/d", 42, "primal_newton_sparse"),
            fs::path("/d/solver_dump_000042_primal_newton_sparse.json"));
  // Six digits is a minimum width: a seven-digit sequence is written in full, not cut.
  EXPECT_EQ(dump_file_path("/d", 1234567, "primal_newton"), fs::path("/d/solver_dump_1234567_primal_newton.json"));
}

}  // namespace

}  // namespace solver_dump_test
