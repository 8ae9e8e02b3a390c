#pragma once

// What the panic analyzer found: why the simulation stopped, and the links whose degrees
// of freedom moved implausibly fast when it did.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tarven_utils/type_name.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::analyzer {

enum class IssueKind : std::uint8_t {
  /// A DOF velocity that is NaN or above 1 000 000 in magnitude.
  LargeDofVelocity = 1,
};

/// Link index → issue.
using LinkIssues = std::map<std::uint64_t, IssueKind>;

/// Resource: none until a panic, and again once its window is closed.
struct AnalysisReport {
  std::optional<LinkIssues> report;
  /// The cause of the panic the report was made for.
  std::string cause;
};

/// The links of the first instance with a DOF velocity that is NaN or whose magnitude
/// exceeds 1 000 000 (several DOFs of one link give one entry); none without a model
/// or an instance. A floating base's six DOFs belong to its root link.
std::optional<LinkIssues> find_link_issues(const tarvensim::TarvenSim& sim);

}  // namespace tarvenapp::analyzer

TARVEN_TYPE_NAME(tarvenapp::analyzer::AnalysisReport, "tarvenapp::analyzer::AnalysisReport");
