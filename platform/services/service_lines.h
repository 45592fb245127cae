// ServiceLines: where the networked services' worker threads write their log lines. The game hands
// each service a sink that queues lines for its main thread; tools and tests may leave it unset,
// and the line is then written at once from the calling thread.
#pragma once

#include <functional>
#include <string>

namespace sr {

using LineSink = std::function<void(bool error, std::string line)>;

struct ServiceLines {
  static void Write(const LineSink& sink, bool error, std::string line);
};

}  // namespace sr
