#pragma once

#include <atomic>
#include <memory>

#include "tarven_utils/channel/channel.hpp"
#include "velkora_editor/log/byte_writer.hpp"
#include "velkora_editor/log/simulation_file_sink.hpp"

namespace velkora_editor::log {

/// The writer thread's loop: writes each record's line until Shutdown or until every
/// sender is gone, then flushes. It flushes as well whenever it has written lines and
/// finds the channel empty, and after every Error line, so that the lines explaining a
/// crash are in the file before it. After a failed write nothing more is written.
void run_simulation_log_writer(tarven_utils::channel::Receiver<SimulationLogCommand> commands, SimulationLogReporter& reporter,
                               std::atomic<bool>& dropped, std::unique_ptr<ByteWriter> writer);

}  // namespace velkora_editor::log
