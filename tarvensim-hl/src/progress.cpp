/*
 * Hands a progress event to the reporter if one is set, and turns a Fault thrown by it into a
 * logged warning so that the caller carries on.
 */
#include "tarvensim_hl/vsd2model/progress.hpp"

#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvensim_hl::vsd2model {

void send_progress(ProgressReporter& reporter, const CompileProgress& progress) {
  if (!reporter) return;
  try {
    reporter(progress);
  } catch (const tarven_utils::Fault&) {
    TARVEN_LOG_WARN("tarvensim_hl::compile::progress",
                    "compile progress sink panicked while reporting progress; ignoring the event");
  }
}

}  // namespace tarvensim_hl::vsd2model
