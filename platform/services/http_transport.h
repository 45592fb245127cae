// HttpTransport: the HTTP client and server the networked services use, provided by a shared module
// of our own (libsquadrun-http.so, over cpp-httplib and through it OpenSSL and brotli) that is loaded
// the first time a service needs the network. A run that never talks to a server then never maps
// those libraries nor pays for their symbol look-ups and set-up at every start.
// Guarantees: loaded at most once per process and never unloaded; a module that is missing, from
// another build or incomplete is refused as a whole, with `why` naming the file and the reason.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sr {

struct HttpResult {
  bool answered = false;   // false: no answer at all; `error` then says why, in the client's words
  std::string error;
  int status = 0;
  std::string body;        // Post only: Get hands its body to the caller's receiver piece by piece
  std::string retryAfter;  // the answer's Retry-After header, empty when not given
};

struct HttpClientSettings {
  std::chrono::milliseconds timeout{3000};  // to connect, and for each read and write
  bool keepAlive = false;                   // one connection for the requests that follow
};

// One origin ("scheme://host:port"); requests run on the caller's thread, one at a time.
class HttpClient {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // `receive` gets each piece of the body; returning false abandons the request (no answer).
  using Receiver = std::function<bool(const char* data, std::size_t length)>;
  virtual ~HttpClient() = default;
  virtual HttpResult Get(const std::string& path, const Headers& headers, const Receiver& receive) = 0;
  virtual HttpResult Post(const std::string& path, const std::string& body, const std::string& contentType) = 0;
};

struct HttpRequestView {
  const std::string& contentType;
  const std::string& body;
};
struct HttpReply {
  int status = 0;  // 0: 200 once the handler has run
  std::string body;
  std::string contentType;
};
using HttpHandler = std::function<void(const HttpRequestView&, HttpReply&)>;

struct HttpServerSettings {
  std::size_t maxBodyBytes = 4 * 1024 * 1024;  // a larger request is refused before its handler
  std::chrono::seconds readTimeout{5};
  std::chrono::seconds writeTimeout{5};
};

// A threaded server on 127.0.0.1: routes first, then Bind, then Listen on a thread of the caller's.
class HttpServer {
 public:
  virtual ~HttpServer() = default;
  virtual void Get(const std::string& path, HttpHandler handler) = 0;
  virtual void Post(const std::string& path, HttpHandler handler) = 0;
  // The port bound on 127.0.0.1 (`port` 0: any free one), or -1 when it cannot be bound.
  virtual int BindLoopback(int port) = 0;
  virtual void Listen() = 0;  // serves until Stop
  virtual void Stop() = 0;
  virtual bool running() const = 0;
};

struct HttpTransport {
  // Raised whenever this table or the classes above change, so a module from another build is refused.
  static constexpr int kVersion = 1;
  static constexpr const char* kModuleFile = "libsquadrun-http.so";
  static constexpr const char* kEntry = "squadrun_http_transport";

  std::unique_ptr<HttpClient> (*NewClient)(const std::string& origin, const HttpClientSettings& settings) = nullptr;
  std::unique_ptr<HttpServer> (*NewServer)(const HttpServerSettings& settings) = nullptr;

  // The module beside the executable, else in the installed library folder, else in the build
  // tree; null with `why` when none can be used. Loads on the first call; safe from any thread.
  static const HttpTransport* Get(std::string& why);
  // One given file (not cached): what Get does for each place it looks.
  static const HttpTransport* LoadFrom(const std::filesystem::path& file, std::string& why);
};

}  // namespace sr
