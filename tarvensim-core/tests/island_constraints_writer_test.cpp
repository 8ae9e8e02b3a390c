/*
 * Exercises the writers that turn constraint rows in world DOF numbering into one sparse matrix
 * per island plus flat arrays of row parameters. A test lays out a few DOFs in islands, takes row
 * maps from that layout, opens a writer for one island, pushes rows and then reads the system's
 * arrays. The later writer tests write the same rows twice, into two separate systems: once
 * mapping DOF by DOF, and once with the knowledge that an island's DOFs form one consecutive run,
 * or as a whole block. The plain path is the reference, and the other must match it in matrix,
 * records and fault text. The last test covers what a reset of the system keeps and drops.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "island_fixtures.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace {

using namespace island_fixtures;
using tarvensim_core::algorithm::impulse_method::EqualitySourceRecord;
using tarvensim_core::algorithm::impulse_method::SourceRowEntries;
using tarvensim_core::algorithm::impulse_method::UnilateralSourceRecord;

// Copies the column indices into a vector so that they can be compared with a plain list.
std::vector<std::uint64_t> columns(const algebra_sparse::csv::CsVecView<float>& row) {
  return {row.indices.begin(), row.indices.end()};
}

/// World DOFs laid out in islands: each DOF's island and its number there, and a system
/// with islands of the given sizes, their DOFs one after another.
struct IslandLayout {
  // This and the next vector are indexed by world DOF and must have the same length.
  std::vector<std::uint64_t> dof_to_island;
  std::vector<std::uint64_t> dof_to_local;
  // Gives, for each row of a source buffer, the row where it is stored in the system. The
  // constructor leaves it empty; tests that push friction rows fill it before they call maps().
  std::vector<std::uint64_t> old_to_new;
  IslandedDynamicSystem system;

  // The first two vectors are taken by value and moved into the members, so the body must read the
  // members and not the parameters.
  IslandLayout(std::vector<std::uint64_t> island, std::vector<std::uint64_t> local,
               const std::vector<std::uint64_t>& island_sizes)
      : dof_to_island(std::move(island)), dof_to_local(std::move(local)) {
    // The partitions are assigned after this call because reset does not size them.
    system.reset(dof_to_island.size(), 0);
    system.partitions.assign(island_sizes.size(), IslandPartition{});
    std::uint64_t start = 0;
    for (std::size_t k = 0; k < island_sizes.size(); ++k) {
      // Each island starts where the one before it ends: sizes {3, 2} give starts 0 and 3.
      system.partitions[k].dof_start = start;
      system.partitions[k].num_dofs = island_sizes[k];
      start += island_sizes[k];
    }
  }
  // The local numbers come first and the islands second, the reverse of the member order. Both
  // have the same type, so the compiler would not notice a swap.
  IslandRowMaps maps() const { return {dof_to_local, dof_to_island, old_to_new}; }
};

/// Two islands of world DOFs {0, 1, 2} and {3, 4}, numbered inside their islands
/// so that island 0 orders its DOFs 2, 0, 1 (as a second mass group listed first
/// would).
struct TwoIslands : IslandLayout {
  // World DOFs 0, 1 and 2 become local 1, 2 and 0, so ascending world order is not ascending local
  // order in island 0. DOFs 3 and 4 become 0 and 1 of island 1.
  TwoIslands() : IslandLayout({0, 0, 0, 1, 1}, {1, 2, 0, 0, 1}, {3, 2}) {}
};

TEST(IslandConstraintsWriterTest, RowsAreMappedToIslandDofsInAscendingOrder) {
  TwoIslands w;
  const IslandRowMaps maps = w.maps();
  {
    auto writer = w.system.equality_writer(maps, 0);
    const std::vector<std::uint64_t> dofs = {0, 1, 2};
    const std::vector<float> values = {1.0f, 2.0f, 3.0f};
    // The values 1, 2, 3 on DOFs 0, 1, 2 go to local columns 1, 2, 0. Sorted by column they are
    // stored as 3, 1, 2.
    writer.push(SourceRowEntries{dofs, values}, EqualitySourceRecord{0.5f, 0.25f, -1.0f});
    // A row without entries still counts: it adds a row to the matrix and a record to each
    // parameter array, so row numbers and records stay aligned.
    writer.push(SourceRowEntries{}, EqualitySourceRecord{});
  }
  {
    auto writer = w.system.equality_writer(maps, 1);
    const std::vector<std::uint64_t> dofs = {4};
    const std::vector<float> values = {-1.0f};
    writer.push(SourceRowEntries{dofs, values}, EqualitySourceRecord{});
  }
  const auto island0 = w.system.eq_jacobians.view(0);
  EXPECT_EQ(island0.nrows(), 2u);
  EXPECT_EQ(island0.ncols, 3u);
  EXPECT_EQ(columns(island0.row(0)), (std::vector<std::uint64_t>{0, 1, 2}));
  const auto values0 = island0.row(0).values;
  EXPECT_EQ(std::vector<float>(values0.begin(), values0.end()), (std::vector<float>{3.0f, 1.0f, 2.0f}));
  EXPECT_EQ(island0.row(1).nnz(), 0u);
  const auto island1 = w.system.eq_jacobians.view(1);
  // Row offsets in an island's view count from that island's own first entry, so they start at 0
  // although island 0 has stored three entries before.
  EXPECT_EQ(std::vector<std::uint64_t>(island1.row_offsets.begin(), island1.row_offsets.end()),
            (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(columns(island1.row(0)), (std::vector<std::uint64_t>{1}));
  // The parameter arrays are flat over all islands: the two rows of island 0, then the one of
  // island 1. A default record gives position error 0, scale 1 and added term 0.
  EXPECT_EQ(w.system.eq_position_error, (std::vector<float>{-1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(w.system.eq_inv_eff_mass_scale, (std::vector<float>{0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(w.system.eq_inv_eff_mass_add, (std::vector<float>{0.25f, 0.0f, 0.0f}));
}

// The normal row of a friction row is stored island-locally: an island whose
// first unilateral row sits at 40 records the normal row stored at 42 as 2.
TEST(IslandConstraintsWriterTest, FrictionRecordsNameTheNormalRowInsideTheIsland) {
  TwoIslands w;
  // The start is set by hand, standing in for the layout step, since the writer subtracts it from
  // the mapped normal row.
  w.system.partitions[1].unilateral_start = 40;
  // Buffer row 1 is stored at 42, and 42 - 40 = 2 is what the friction record must hold.
  w.old_to_new = {41, 42, 40};
  RowBuffer<UniParams> buffer;
  // Kind 1 marks a friction row, and its normal_jacobi_index counts rows of the buffer, not of the
  // system. The next row keeps the default kind and so gets a record with present = 0.
  buffer.add({{3, 1.0f}}, UniParams{.kind = 1, .normal_jacobi_index = 1, .friction_coefficient = 0.7f});
  buffer.add({{4, 1.0f}}, UniParams{.bounciness = 0.2f, .diag_scale = 0.9f, .compliance = 0.1f, .bias = -0.5f,
                                    .lower = 0.0f, .upper = 5.0f});
  const IslandRowMaps maps = w.maps();
  { auto writer = w.system.unilateral_writer(maps, 0); }
  {
    auto writer = w.system.unilateral_writer(maps, 1);
    writer.push(buffer, 0);
    writer.push(buffer, 1);
  }
  ASSERT_EQ(w.system.uni_tangent_friction.size(), 2u);
  EXPECT_EQ(w.system.uni_tangent_friction[0].present, 1u);
  EXPECT_EQ(w.system.uni_tangent_friction[0].normal_row, 2u);
  EXPECT_EQ(w.system.uni_tangent_friction[0].mu, 0.7f);
  EXPECT_EQ(w.system.uni_tangent_friction[1].present, 0u);
  // From here on the fields change names on their way: diag_scale becomes the scale, compliance
  // the added term and bias the position error.
  EXPECT_EQ(w.system.uni_bounciness[1], 0.2f);
  EXPECT_EQ(w.system.uni_inv_eff_mass_scale[1], 0.9f);
  EXPECT_EQ(w.system.uni_inv_eff_mass_add[1], 0.1f);
  EXPECT_EQ(w.system.uni_position_error[1], -0.5f);
  EXPECT_EQ(w.system.uni_lambda_lower_bound[1], 0.0f);
  EXPECT_EQ(w.system.uni_lambda_upper_bound[1], 5.0f);
  // Island 0's writer was opened and closed without a push. It still takes a matrix slot, so there
  // are two matrices and the first has no rows; without it, island 1 would not sit at index 1.
  EXPECT_EQ(w.system.uni_jacobians.len(), 2u);
  EXPECT_EQ(w.system.uni_jacobians.view(0).nrows(), 0u);
}

// A stored value must be strictly larger than the threshold in magnitude, and the local columns of
// a row must be distinct and belong to the writer's island.
TEST(IslandConstraintsWriterTest, BrokenRowsFault) {
  const float threshold = 1e-10f;
  struct Case {
    std::vector<std::uint64_t> dofs;
    std::vector<float> values;
    const char* message;  // empty: accepted
  };
  // The threshold itself is refused and the next float above it is accepted. A NaN is refused too,
  // with the message for zero. DOF 0 given twice maps to the same column, DOF 3 belongs to island
  // 1, and DOF 7 lies past the five DOFs of the layout.
  const Case cases[] = {
      {{0}, {threshold}, "Cannot push zero value to Sparse Vec"},
      {{0}, {-threshold}, "Cannot push zero value to Sparse Vec"},
      {{0}, {std::nextafter(threshold, 1.0f)}, ""},
      {{0}, {std::nanf("")}, "Cannot push zero value to Sparse Vec"},
      // In local order (DOFs 2 and 0 are local 0 and 1) with the small value last.
      {{2, 0}, {1.0f, threshold}, "Cannot push zero value to Sparse Vec"},
      {{0, 0}, {1.0f, 2.0f}, "sparse element indices must be in ascending order"},
      {{0, 3}, {1.0f, 2.0f}, "constraint row entry on DOF 3 lies outside island 0"},
      {{7}, {1.0f}, "index out of bounds: the len is 5 but the index is 7"},
  };
  for (const Case& c : cases) {
    // Every case gets a new layout, so a row that faulted cannot affect the next case.
    TwoIslands w;
    const IslandRowMaps maps = w.maps();
    auto writer = w.system.equality_writer(maps, 0);
    const auto push = [&] { writer.push(SourceRowEntries{c.dofs, c.values}, EqualitySourceRecord{}); };
    if (std::string(c.message).empty()) {
      EXPECT_NO_THROW(push());
    } else {
      EXPECT_EQ(fault_message(push), c.message);
    }
  }
  {
    // A row that faults on its second entry leaves none of its entries behind.
    TwoIslands w;
    const IslandRowMaps maps = w.maps();
    auto writer = w.system.equality_writer(maps, 0);
    // DOF 2 is a valid entry of island 0 and is handled before DOF 3 faults, so a writer that did
    // not take it back would leave one column and one value behind.
    const std::vector<std::uint64_t> dofs = {2, 3};
    const std::vector<float> values = {1.0f, 2.0f};
    EXPECT_EQ(fault_message([&] { writer.push(SourceRowEntries{dofs, values}, EqualitySourceRecord{}); }),
              "constraint row entry on DOF 3 lies outside island 0");
    EXPECT_TRUE(w.system.eq_jacobians.col_indices.empty());
    EXPECT_TRUE(w.system.eq_jacobians.values.empty());
  }
  TwoIslands w;
  RowBuffer<EqParams> buffer;
  buffer.add({{0, 1.0f}}, EqParams{});
  const IslandRowMaps maps = w.maps();
  auto writer = w.system.equality_writer(maps, 0);
  // Reading buffer row 1 needs the offsets at 1 and 2. One row has only two offsets, so the fault
  // names index 2 and not the row number asked for.
  EXPECT_EQ(fault_message([&] { writer.push(buffer, 1); }), "index out of bounds: the len is 2 but the index is 2");
}

// Island 1 of TwoIslands holds world DOFs 3 and 4 as its 0 and 1: one run from
// DOF 3. Rows written knowing the run give the matrix, or the fault, that the
// DOF-by-DOF mapping gives, whether they lie in the run or not.
TEST(IslandConstraintsWriterTest, RowsOfAnIslandWithADofRunAreWrittenAsMappedDofByDof) {
  const float threshold = 1e-10f;
  struct Case {
    std::vector<std::uint64_t> dofs;
    std::vector<float> values;
  };
  // The list mixes rows that lie in the run with rows that must leave the quick path: reversed or
  // repeated DOFs, values too small or NaN, and DOFs outside 3 and 4. Taking the run start from a
  // smaller DOF wraps around, as 2 - 3 does in unsigned arithmetic, and the huge DOFs probe the
  // same index arithmetic from the upper end.
  const Case cases[] = {
      {{3, 4}, {1.0f, -2.0f}},
      {{4}, {std::nextafter(threshold, 1.0f)}},
      {{4, 3}, {1.0f, 2.0f}},
      {{}, {}},
      {{3, 4}, {1.0f, threshold}},
      {{3, 4}, {std::nanf(""), 1.0f}},
      {{3, 3}, {1.0f, 2.0f}},
      {{2, 3}, {1.0f, 2.0f}},
      {{3, 5}, {1.0f, 2.0f}},
      {{0}, {1.0f}},
      {{3, std::uint64_t{1} << 63}, {1.0f, 2.0f}},
      {{std::uint64_t{1} << 63, 4}, {1.0f, 2.0f}},
      {{3, 4, ~std::uint64_t{0}}, {1.0f, 2.0f, 3.0f}},
  };
  // Indexed by island and holding the first world DOF of its run. Island 0 has no run because its
  // local order is 2, 0, 1.
  const std::vector<std::uint64_t> runs = {IslandRowMaps::kNoDofRun, 3};
  for (const Case& c : cases) {
    const auto write = [&c](TwoIslands& w, const IslandRowMaps& maps) {
      auto writer = w.system.equality_writer(maps, 1);
      // A valid row goes in first, so that taking back a faulting row has to stop at this row's
      // end. With an empty matrix, clearing everything would pass as well.
      const std::vector<std::uint64_t> first_dofs = {4};
      const std::vector<float> first_values = {5.0f};
      writer.push(SourceRowEntries{first_dofs, first_values}, EqualitySourceRecord{});
      // The fault becomes the return value and success an empty string, so one comparison covers
      // whether a row was accepted and which fault it raised.
      try {
        writer.push(SourceRowEntries{c.dofs, c.values}, EqualitySourceRecord{});
      } catch (const tarven_utils::Fault& fault) {
        return fault.message();  // the row is left out: its entries are taken back
      }
      return std::string();
    };
    TwoIslands by_dof;
    TwoIslands by_run;
    IslandRowMaps run_maps = by_run.maps();
    // maps() leaves the runs unset, which selects the mapping DOF by DOF. Only the second system
    // is told about them.
    run_maps.island_dof_runs = runs;
    EXPECT_EQ(write(by_run, run_maps), write(by_dof, by_dof.maps()));
    const auto& expected = by_dof.system.eq_jacobians;
    const auto& written = by_run.system.eq_jacobians;
    EXPECT_EQ(written.col_indices, expected.col_indices);
    EXPECT_EQ(written.row_offsets, expected.row_offsets);
    ASSERT_EQ(written.values.size(), expected.values.size());
    for (std::size_t k = 0; k < expected.values.size(); ++k) {
      // Bits are compared and not floats, since == would take 0 and -0 as equal and would reject
      // two identical NaNs.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(written.values[k]), std::bit_cast<std::uint32_t>(expected.values[k]));
    }
  }
}

// One island of world DOFs 2 … 10, one run from DOF 2: rows of nine entries with one
// entry that keeps them off the run's copy (a value at or below the threshold, a NaN, a
// column out of order) at every position, in the packets of four and past them, give the
// matrix, or the fault, that the DOF-by-DOF mapping gives.
TEST(IslandConstraintsWriterTest, LongRowsOfADofRunAreCheckedAtEveryEntry) {
  // World DOFs 2 … 10 are island 0 in order (one run), DOFs 0 and 1 island 1.
  struct NineDofs : IslandLayout {
    // DOFs 0 and 1 are island 1 here, so the run of island 0 starts at 2 and not at 0. World and
    // local numbers then differ by 2, and forgetting the subtraction shows.
    NineDofs() : IslandLayout({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 2}) {}
  };
  const auto write = [](NineDofs& w, const std::vector<std::uint64_t>& runs, const std::vector<std::uint64_t>& dofs,
                        const std::vector<float>& values) {
    // An empty runs list selects the mapping DOF by DOF, so one lambda serves both ways of
    // writing.
    const IslandRowMaps maps{w.dof_to_local, w.dof_to_island, w.old_to_new, runs};
    auto writer = w.system.equality_writer(maps, 0);
    try {
      writer.push(SourceRowEntries{dofs, values}, EqualitySourceRecord{});
    } catch (const tarven_utils::Fault& fault) {
      return fault.message();  // the row is left out
    }
    return std::string();
  };
  // Nine entries make two packets of four and one left over, so both kinds of step are reached.
  const std::vector<std::uint64_t> ascending = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<float> values = {1.0f, -2.0f, 3.0f, -4.0f, 5.0f, 6.0f, -7.0f, 8.0f, 9.0f};
  // The last value lies just above the threshold and must be accepted; it shows that the check
  // does not refuse too much.
  for (const float bad : {1e-10f, -1e-10f, 0.0f, -0.0f, std::nanf(""), std::nextafter(1e-10f, 1.0f)}) {
    for (std::size_t at = 0; at < ascending.size(); ++at) {
      std::vector<float> changed = values;
      changed[at] = bad;
      std::vector<std::uint64_t> unordered = ascending;
      // Swapping two neighbours puts the break in order between at - 1 and at, including across a
      // packet edge, such as entries 3 and 4. At position 0 nothing is swapped and the row stays
      // ascending.
      if (at > 0) std::swap(unordered[at - 1], unordered[at]);
      NineDofs by_dof, by_run;
      const std::vector<std::uint64_t> runs = {2, IslandRowMaps::kNoDofRun};
      EXPECT_EQ(write(by_run, runs, ascending, changed), write(by_dof, {}, ascending, changed)) << bad << " at " << at;
      // Writes into the same two systems as the line before, so the comparisons below cover what
      // both calls left behind.
      EXPECT_EQ(write(by_run, runs, unordered, values), write(by_dof, {}, unordered, values)) << at;
      const auto& expected = by_dof.system.eq_jacobians;
      const auto& written = by_run.system.eq_jacobians;
      EXPECT_EQ(written.col_indices, expected.col_indices) << bad << " at " << at;
      EXPECT_EQ(written.row_offsets, expected.row_offsets) << bad << " at " << at;
      ASSERT_EQ(written.values.size(), expected.values.size()) << bad << " at " << at;
      for (std::size_t k = 0; k < expected.values.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(written.values[k]), std::bit_cast<std::uint32_t>(expected.values[k]))
            << bad << " at " << at;
    }
  }
}

// Island 1 of TwoIslands (world DOFs 3 and 4, one run from DOF 3) takes three
// consecutive buffer rows at once. The block gives the rows, records and fault
// that pushing its rows one by one gives with the DOF-by-DOF mapping, whether
// every row lies in the run (one copy) or one row of it does not.
TEST(IslandConstraintsWriterTest, ABlockOfRowsIsWrittenAsItsRowsOneByOne) {
  using Entries = std::vector<std::pair<std::uint64_t, float>>;
  // The middle row of the block varies while its neighbours stay valid. A fault there then has an
  // accepted row before it and an unwritten one after it.
  struct Case {
    Entries middle_row;  // buffer row 2 of rows 1 … 3
    UniParams middle_params;
    std::uint64_t count;
  };
  // The normal row is buffer row 1, the first row of the block.
  const UniParams friction{.kind = 1, .normal_jacobi_index = 1, .friction_coefficient = 0.5f, .bounciness = 0.25f};
  // The first two rows lie in the run. The others are, in turn, out of order, empty, too small in
  // one value, NaN, repeated, in the other island, and past the known DOFs. The last three cases
  // have a normal row index past the end of old_to_new, a block longer than the buffer, and an
  // empty block that must write nothing.
  const Case cases[] = {
      {{{3, 1.0f}, {4, -2.0f}}, friction, 3},
      {{{4, 1.0f}},
       UniParams{.bounciness = 0.125f,
                 .diag_scale = 0.5f,
                 .compliance = 0.375f,
                 .inv_eff_mass_floor = 0.0625f,
                 .bias = -1.0f,
                 .lower = -4.0f,
                 .upper = 2.0f},
       3},
      {{{4, 1.0f}, {3, 2.0f}}, friction, 3},
      {{}, friction, 3},
      {{{3, 1.0f}, {4, 1e-10f}}, friction, 3},
      {{{3, std::nanf("")}}, friction, 3},
      {{{3, 1.0f}, {3, 2.0f}}, friction, 3},
      {{{0, 1.0f}}, friction, 3},
      {{{9, 1.0f}}, friction, 3},
      {{{3, 1.0f}}, UniParams{.kind = 1, .normal_jacobi_index = 7}, 3},
      {{{3, 1.0f}}, friction, 4},  // one row past the buffer's end
      {{{3, 1.0f}}, friction, 0},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    RowBuffer<UniParams> buffer;
    // Row 0 belongs to island 0 and is never pushed. It makes the block start at row 1, so its
    // entries begin at a nonzero offset in the buffer, and a block copied from the start would be
    // noticed.
    buffer.add({{0, 9.0f}}, UniParams{});
    buffer.add({{3, 1.0f}, {4, 2.0f}}, UniParams{.bounciness = 0.5f});
    buffer.add(cases[c].middle_row, cases[c].middle_params);
    buffer.add({{4, -3.0f}}, UniParams{.kind = 1, .normal_jacobi_index = 1, .friction_coefficient = 0.7f});
    const auto write = [&](TwoIslands& w, const IslandRowMaps& maps, bool as_block) {
      auto writer = w.system.unilateral_writer(maps, 1);
      try {
        if (as_block) {
          writer.push_rows(buffer, 1, cases[c].count);
        } else {
          // The loop stops at the first fault, but the rows pushed before it stay. The block must
          // leave the same state: if row 2 faults, row 1 is still there with its records.
          for (std::uint64_t r = 1; r < 1 + cases[c].count; ++r) writer.push(buffer, r);
        }
      } catch (const tarven_utils::Fault& fault) {
        return fault.message();
      }
      return std::string();
    };
    TwoIslands one_by_one;
    TwoIslands as_block;
    // Maps every buffer row to itself and is filled before any maps are made. Its length of 4 is
    // what puts index 7 out of range.
    one_by_one.old_to_new = as_block.old_to_new = {0, 1, 2, 3};
    const std::vector<std::uint64_t> runs = {IslandRowMaps::kNoDofRun, 3};
    const IslandRowMaps run_maps{as_block.dof_to_local, as_block.dof_to_island, as_block.old_to_new, runs};
    EXPECT_EQ(write(as_block, run_maps, true), write(one_by_one, one_by_one.maps(), false)) << c;
    const IslandedDynamicSystem& expected = one_by_one.system;
    const IslandedDynamicSystem& written = as_block.system;
    EXPECT_EQ(written.uni_jacobians.col_indices, expected.uni_jacobians.col_indices) << c;
    EXPECT_EQ(written.uni_jacobians.row_offsets, expected.uni_jacobians.row_offsets) << c;
    ASSERT_EQ(written.uni_jacobians.values.size(), expected.uni_jacobians.values.size()) << c;
    for (std::size_t k = 0; k < expected.uni_jacobians.values.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(written.uni_jacobians.values[k]),
                std::bit_cast<std::uint32_t>(expected.uni_jacobians.values[k]))
          << c;
    }
    // These members are all float arrays with one value per row, so one loop over member pointers
    // compares them. A new array of this kind is only covered once it is added to the list.
    for (const auto member : {&IslandedDynamicSystem::uni_bounciness, &IslandedDynamicSystem::uni_position_error,
                              &IslandedDynamicSystem::uni_inv_eff_mass_scale, &IslandedDynamicSystem::uni_inv_eff_mass_add,
                              &IslandedDynamicSystem::uni_inv_eff_mass_floor, &IslandedDynamicSystem::uni_lambda_lower_bound,
                              &IslandedDynamicSystem::uni_lambda_upper_bound}) {
      EXPECT_EQ(written.*member, expected.*member) << c;
    }
    ASSERT_EQ(written.uni_tangent_friction.size(), expected.uni_tangent_friction.size()) << c;
    // The friction records are compared field by field, after the ASSERT on the sizes has made the
    // indexing valid.
    for (std::size_t k = 0; k < expected.uni_tangent_friction.size(); ++k) {
      EXPECT_EQ(written.uni_tangent_friction[k].present, expected.uni_tangent_friction[k].present) << c;
      EXPECT_EQ(written.uni_tangent_friction[k].normal_row, expected.uni_tangent_friction[k].normal_row) << c;
      EXPECT_EQ(written.uni_tangent_friction[k].mu, expected.uni_tangent_friction[k].mu) << c;
    }
  }
}

// Equality rows: a block of rows in the run and a block with a row out of order
// give the rows and records of pushing them one by one.
TEST(IslandConstraintsWriterTest, ABlockOfEqualityRowsIsWrittenAsItsRowsOneByOne) {
  for (const bool unordered : {false, true}) {
    RowBuffer<EqParams> buffer;
    buffer.add({{3, 1.0f}}, EqParams{.diag_scale = 0.5f});
    using Entries = std::vector<std::pair<std::uint64_t, float>>;
    // Both orders give the same value to each DOF, -2 to DOF 3 and 1 to DOF 4, so only the order
    // of the entries differs between the two passes.
    buffer.add(unordered ? Entries{{4, 1.0f}, {3, -2.0f}} : Entries{{3, -2.0f}, {4, 1.0f}}, EqParams{.compliance = 0.25f});
    buffer.add({{4, 3.0f}}, EqParams{.bias = -1.0f});
    TwoIslands one_by_one;
    TwoIslands as_block;
    {
      // Each writer lives in its own scope and is gone before the systems are compared.
      const IslandRowMaps maps = one_by_one.maps();
      auto writer = one_by_one.system.equality_writer(maps, 1);
      for (std::uint64_t r = 0; r < 3; ++r) writer.push(buffer, r);
    }
    {
      const std::vector<std::uint64_t> runs = {IslandRowMaps::kNoDofRun, 3};
      const IslandRowMaps maps{as_block.dof_to_local, as_block.dof_to_island, as_block.old_to_new, runs};
      auto writer = as_block.system.equality_writer(maps, 1);
      writer.push_rows(buffer, 0, 3);
    }
    const IslandedDynamicSystem& expected = one_by_one.system;
    const IslandedDynamicSystem& written = as_block.system;
    EXPECT_EQ(written.eq_jacobians.col_indices, expected.eq_jacobians.col_indices) << unordered;
    EXPECT_EQ(written.eq_jacobians.row_offsets, expected.eq_jacobians.row_offsets) << unordered;
    // Float equality is enough here, as no value is NaN. No fault is expected either: nothing
    // catches one, so it would fail the test.
    EXPECT_EQ(written.eq_jacobians.values, expected.eq_jacobians.values) << unordered;
    EXPECT_EQ(written.eq_position_error, expected.eq_position_error) << unordered;
    EXPECT_EQ(written.eq_inv_eff_mass_scale, expected.eq_inv_eff_mass_scale) << unordered;
    EXPECT_EQ(written.eq_inv_eff_mass_add, expected.eq_inv_eff_mass_add) << unordered;
  }
}

// Values per DOF survive a reset, while everything stored per constraint row is emptied, so a new
// step starts from the old velocities but with no rows. The system is first filled by a full
// build, so that there is something to keep and something to drop.
TEST(IslandConstraintsWriterTest, ResetKeepsDofValuesAndEmptiesRows) {
  HandBuiltWorld world;
  world.add_island({spd(2)});
  world.v = {1.0f, 2.0f};
  world.uni.add({{0, 1.0f}}, UniParams{}, 0.5f);
  world.eq.add({{1, 1.0f}}, EqParams{});
  IslandedDynamicSystem system;
  world.build(system);

  // The first argument is the number of DOFs and the second the number of inertia values.
  system.reset(2, 6);
  EXPECT_EQ(system.v, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(system.inertia_values.size(), 6u);
  EXPECT_EQ(system.inertia_values[4], 0.0f);
  EXPECT_TRUE(system.lambda.empty());
  EXPECT_TRUE(system.eq_lambda.empty());
  EXPECT_EQ(system.uni_jacobians.len(), 0u);
  EXPECT_TRUE(system.uni_tangent_friction.empty());
  EXPECT_TRUE(system.eq_position_error.empty());
  EXPECT_TRUE(system.block_row_offsets.empty());
  // The partition list is left as it was, so whoever resets the system must set the partitions for
  // the new islands.
  EXPECT_EQ(system.partitions.size(), 1u);

  // Growing from 2 to 3 DOFs keeps the values 1 and 2 and gives the new DOF 0. A count of 0
  // empties the inertia values, independently of the number of DOFs.
  system.reset(3, 0);
  EXPECT_EQ(system.v, (std::vector<float>{1.0f, 2.0f, 0.0f}));
  EXPECT_EQ(system.dof_parents.size(), 3u);
  EXPECT_TRUE(system.inertia_values.empty());
}

}  // namespace
