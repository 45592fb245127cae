// HttpAddress: an http:// or https:// address taken from configuration, split for the HTTP client.
// Guarantees: Parse accepts only a plain scheme://host[:port][/path] of bounded length: no user
// name or password (they would end up in log lines), no fragment, a port in 1..65535. Shown()
// leaves the query out, so a token in it never reaches a log line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sr {

struct HttpAddress {
  std::string scheme;  // "http" or "https"
  std::string host;    // a name, an IPv4 address or a bracketed IPv6 address
  int port = 0;
  std::string path = "/";  // always begins with '/'; may carry a query

  // "scheme://host:port", what the HTTP client connects to.
  std::string Origin() const;
  // The address for a log line: origin and path without the query.
  std::string Shown() const;
  // The same origin with `suffix` appended to the path (one '/' between them).
  HttpAddress WithPathSuffix(std::string_view suffix) const;

  static constexpr std::size_t kMaxLength = 2048;
  // Null with `error` set when `text` is not an address we accept.
  static std::optional<HttpAddress> Parse(std::string_view text, std::string* error);
};

}  // namespace sr
