#pragma once

// A model load can warn about the same thing once per joint or mesh; a user needs the
// kind of warning once, with how often it came. While a `FoldedWarnings` scope is
// alive, warnings (from any thread) are held back; when the last open scope ends they
// are logged once per call site, in the order their call sites first warned:
//
//   joint velocity limit is not supported yet (9 times; joint: "j1", "j2", "j3", … 6 more)
//   point-cloud hull for mesh "a" state: PointCountLessThanFour (3 times; the first shown)
//
// A call site that warned once logs its event unchanged. Other levels pass at once.

namespace tarven_log {

class FoldedWarnings {
public:
  FoldedWarnings();
  ~FoldedWarnings();
  FoldedWarnings(const FoldedWarnings&) = delete;
  FoldedWarnings& operator=(const FoldedWarnings&) = delete;
};

}  // namespace tarven_log
