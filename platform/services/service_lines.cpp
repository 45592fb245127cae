// ServiceLines::Write: the sink when there is one, else the game's log.
#include "platform/services/service_lines.h"

#include "engine/core/log.h"

namespace sr {

void ServiceLines::Write(const LineSink& sink, bool error, std::string line) {
  if (sink) {
    sink(error, std::move(line));
  } else if (error) {
    Log::Error(line);
  } else {
    Log::Info(line);
  }
}

}  // namespace sr
