// `squadrun services-server`: the loopback server for trying the services on one machine. It prints
// where it listens and one line per request, and stops on Ctrl-C or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <filesystem>

#include "app/commands.h"
#include "platform/services/services_server.h"

namespace sr::app {

int RunServicesServer(const GlobalOptions&, const ServicesServerOptions& options) {
  // Blocked before the server's threads start, so they inherit the mask and the signal waits for
  // sigwait below instead of killing the process mid-write.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ServicesServer::Options o;
  o.port = options.port;
  o.configFile = options.config;
  o.databaseFile = options.database;
  o.lines = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  std::string error;
  auto server = ServicesServer::Start(std::move(o), error);
  if (!server) {
    std::fprintf(stderr, "services-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("services-server: listening on http://127.0.0.1:%d\n", server->port());
  std::printf("  remote values: GET http://127.0.0.1:%d%s from %s\n", server->port(), ServicesServer::kConfigPath,
              options.config.empty() ? "(no file: answers 404)" : options.config.c_str());
  std::printf("  analytics:     POST http://127.0.0.1:%d/v1/logs into %s\n", server->port(),
              std::filesystem::absolute(options.database).c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::printf("services-server: stopping\n");
  return 0;
}

}  // namespace sr::app
