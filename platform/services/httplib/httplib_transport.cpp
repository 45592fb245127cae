// The HTTP transport module (libsquadrun-http.so): HttpClient and HttpServer over cpp-httplib, with
// https through its OpenSSL support. The only code of the game that touches cpp-httplib; it uses
// nothing of the game but the interfaces it implements, so loading it maps no second copy of them.
#include <httplib.h>

#include "platform/services/http_transport.h"

namespace sr {

namespace {

class HttplibClient final : public HttpClient {
 public:
  HttplibClient(const std::string& origin, const HttpClientSettings& settings) : client_(origin) {
    client_.set_connection_timeout(settings.timeout);
    client_.set_read_timeout(settings.timeout);
    client_.set_write_timeout(settings.timeout);
    client_.set_keep_alive(settings.keepAlive);
    // Headers and body go out as separate writes; without this each request waits out a delayed ACK.
    client_.set_tcp_nodelay(true);
  }

  HttpResult Get(const std::string& path, const Headers& headers, const Receiver& receive) override {
    httplib::Headers sent(headers.begin(), headers.end());
    return From(client_.Get(path, sent, [&receive](const char* data, std::size_t length) { return receive(data, length); }));
  }

  HttpResult Post(const std::string& path, const std::string& body, const std::string& contentType) override {
    return From(client_.Post(path, body, contentType));
  }

 private:
  static HttpResult From(const httplib::Result& result) {
    HttpResult out;
    if (!result) {
      out.error = httplib::to_string(result.error());
      return out;
    }
    out.answered = true;
    out.status = result->status;
    out.body = result->body;
    out.retryAfter = result->get_header_value("Retry-After");
    return out;
  }

  httplib::Client client_;
};

class HttplibServer final : public HttpServer {
 public:
  explicit HttplibServer(const HttpServerSettings& settings) {
    server_.set_payload_max_length(settings.maxBodyBytes);
    server_.set_tcp_nodelay(true);
    server_.set_read_timeout(settings.readTimeout);
    server_.set_write_timeout(settings.writeTimeout);
  }

  void Get(const std::string& path, HttpHandler handler) override { server_.Get(path, Adapt(std::move(handler))); }
  void Post(const std::string& path, HttpHandler handler) override { server_.Post(path, Adapt(std::move(handler))); }

  int BindLoopback(int port) override {
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
  }
  void Listen() override { server_.listen_after_bind(); }
  void Stop() override { server_.stop(); }
  bool running() const override { return server_.is_running(); }

 private:
  static httplib::Server::Handler Adapt(HttpHandler handler) {
    return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
      const std::string type = req.get_header_value("Content-Type");
      HttpReply reply;
      handler(HttpRequestView{type, req.body}, reply);
      if (reply.status != 0) res.status = reply.status;
      res.set_content(reply.body, reply.contentType);
    };
  }

  httplib::Server server_;
};

std::unique_ptr<HttpClient> NewClient(const std::string& origin, const HttpClientSettings& settings) {
  return std::make_unique<HttplibClient>(origin, settings);
}

std::unique_ptr<HttpServer> NewServer(const HttpServerSettings& settings) {
  return std::make_unique<HttplibServer>(settings);
}

const HttpTransport kTransport{&NewClient, &NewServer};

}  // namespace

}  // namespace sr

extern "C" __attribute__((visibility("default"))) const sr::HttpTransport* squadrun_http_transport(int version) {
  return version == sr::HttpTransport::kVersion ? &sr::kTransport : nullptr;
}
