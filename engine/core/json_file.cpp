// The bounded JSON reader. Depth is measured by a first pass through the SAX interface, which stops
// at the first array or object past the limit, so the document tree is only built for a file that
// is known to be shallow; the size is taken from the file system before a byte is read, and read
// with a cap in case the file grows meanwhile.
#include "engine/core/json_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

namespace sr {

namespace {

using nlohmann::json;

// Counts nesting and stops the parse once it passes the limit; keeps the first syntax error.
class DepthSax : public json::json_sax_t {
 public:
  bool tooDeep = false;
  std::string syntax;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool key(string_t&) override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    syntax = fmt::format("not valid JSON at byte {}", position);
    return false;
  }

 private:
  bool Enter() {
    if (++depth_ > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

}  // namespace

std::optional<json> ParseJson(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.size() > kMaxJsonFileBytes) return fail(fmt::format("larger than {} bytes", kMaxJsonFileBytes));
  DepthSax sax;
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception&) {
    ok = false;
  }
  if (sax.tooDeep) return fail(fmt::format("nested deeper than {} arrays or objects", kMaxJsonDepth));
  if (!ok) return fail(sax.syntax.empty() ? std::string("not valid JSON") : sax.syntax);
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not valid JSON");
  return doc;
}

std::optional<json> ReadJsonFile(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](std::string why) -> std::optional<json> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return fail("cannot open the file");
  if (fs::is_directory(status)) return fail("is a directory, not a file");
  if (!fs::is_regular_file(status)) return fail("is not a regular file");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return fail("cannot open the file");
  if (size > kMaxJsonFileBytes) return fail(fmt::format("larger than {} bytes", kMaxJsonFileBytes));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() != size) return fail("changed while it was read");
  return ParseJson(text, error);
}

}  // namespace sr
