#include "openvdb_logging.hpp"

#include <log4cplus/config.hxx>

namespace coacd {

bool stop_openvdb_logging_threads() {
  // Shuts the thread pool down and closes the (unused) appenders; a later OpenVDB log
  // record finds no appender, as it does when OpenVDB's logging is never set up.
  log4cplus::deinitialize();
  return true;
}

}  // namespace coacd
