#pragma once

namespace tarvensim_python {

/// Sets up process logging at INFO once per process. Raises RuntimeError
/// "failed to initialize Tarven process logging: {}" when it cannot start; when the
/// host already owns logging, warns once per process with a RuntimeWarning (a
/// warning turned into an error by the host is dropped, and the import goes on).
void start_process_logging();

}  // namespace tarvensim_python
