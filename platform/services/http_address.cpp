// HttpAddress parsing. Deliberately strict: the addresses come from a configuration file or the
// command line, and anything unusual is far more likely a typo than a need.
#include "platform/services/http_address.h"

#include <cctype>
#include <charconv>

namespace sr {

namespace {

// The cast keeps bytes of 0x80 and up from reaching std::isalnum as negative values, which is
// undefined behaviour.
bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

// Where char is signed, bytes of 0x80 and up are negative and fail the first comparison; where it
// is unsigned they fail the second. Raw UTF-8 is therefore refused either way.
bool IsPathChar(char c) {
  // Printable ASCII without space, quotes, angle brackets, backslash, braces or the fragment mark.
  if (c <= 0x20 || c >= 0x7f) return false;
  switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}': case '#':
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string HttpAddress::Origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

// Without a '?' find gives npos, and substr then takes the whole path.
std::string HttpAddress::Shown() const { return Origin() + path.substr(0, path.find('?')); }

// Any query is dropped before joining, and slashes at the seam collapse into one: path "/v1/?k=1"
// with suffix "/logs" gives "/v1/logs". The root path "/" shrinks to an empty base, so it gives
// "/logs", not "//logs". An empty suffix leaves a trailing '/'.
HttpAddress HttpAddress::WithPathSuffix(std::string_view suffix) const {
  HttpAddress result = *this;
  std::string base = path.substr(0, path.find('?'));
  while (!base.empty() && base.back() == '/') base.pop_back();
  while (!suffix.empty() && suffix.front() == '/') suffix.remove_prefix(1);
  result.path = base + "/" + std::string(suffix);
  return result;
}

std::optional<HttpAddress> HttpAddress::Parse(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<HttpAddress> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (text.size() > kMaxLength) return fail("the address is too long");
  HttpAddress address;
  if (text.starts_with("http://")) {
    address.scheme = "http";
    address.port = 80;
    text.remove_prefix(7);
  } else if (text.starts_with("https://")) {
    address.scheme = "https";
    address.port = 443;
    text.remove_prefix(8);
  } else {
    return fail("the address must begin with http:// or https://");
  }
  // The scheme is already cut off, so the first '/' ends the authority. In "host?x=1" the query
  // stays in the authority, and the host check refuses it.
  const std::size_t slash = text.find('/');
  std::string_view authority = text.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view("/") : text.substr(slash);
  // Only the authority is searched, so an '@' in the path is fine. Testing before the split at ':'
  // gives "user:pw@host" this message, not one about the port.
  if (authority.find('@') != std::string_view::npos)
    return fail("the address must not carry a user name or password");

  std::string_view portText;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("the IPv6 address has no closing ']'");
    // The brackets stay in the host so that Origin() can append ":port" unambiguously:
    // "[::1]:8080" gives host "[::1]" and port text "8080".
    address.host = std::string(authority.substr(0, close + 1));
    for (char c : authority.substr(1, close - 1))
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.')
        return fail("the IPv6 address holds a character that does not belong there");
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return fail("unexpected text after the IPv6 address");
      portText = rest.substr(1);
      if (portText.empty()) return fail("the port is empty");
    }
  } else {
    const std::size_t colon = authority.find(':');
    address.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return fail("the port is empty");
    }
    for (char c : address.host)
      if (!IsHostChar(c)) return fail("the host name holds a character that does not belong there");
  }
  if (address.host.empty() || address.host == "[]") return fail("the address has no host");
  if (!portText.empty()) {
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first non-digit, so "80x" is caught by the end check, "99999999999"
    // by ec, and "0" or "-1" by the range.
    if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
      return fail("the port must be a number from 1 to 65535");
    address.port = port;
  }
  for (char c : path)
    if (!IsPathChar(c)) return fail("the path holds a space, a fragment or a character that must be escaped");
  address.path = std::string(path);
  return address;
}

}  // namespace sr
