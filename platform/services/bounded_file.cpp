// BoundedFile over std::ifstream, reading at most maxBytes + 1 bytes to tell "too large" apart.
#include "platform/services/bounded_file.h"

#include <fstream>
#include <system_error>

namespace sr {

// `text` is assigned only on Ok and `error` only on the other results, so a failed read leaves the
// caller's old text in place.
BoundedFile::Status BoundedFile::Read(const std::filesystem::path& file, std::size_t maxBytes, std::string& text,
                                      std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = "the file does not exist";
    return Status::Missing;
  }
  // Some platforms let a stream open a folder and fail only at the read, so this is checked first.
  if (std::filesystem::is_directory(file, ec)) {
    error = "it is a folder, not a file";
    return Status::Unreadable;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "the file cannot be opened";
    return Status::Unreadable;
  }
  std::string buffer(maxBytes + 1, '\0');
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  // A file shorter than the buffer sets eofbit and failbit, so testing `!in` here would refuse
  // every file within the limit.
  if (in.bad()) {
    error = "the file cannot be read";
    return Status::Unreadable;
  }
  const auto got = static_cast<std::size_t>(in.gcount());
  // With maxBytes 4, a 4-byte file gives 4 and passes; any longer one gives 5.
  if (got > maxBytes) {
    error = "the file is larger than " + std::to_string(maxBytes) + " bytes";
    return Status::TooLarge;
  }
  buffer.resize(got);
  text = std::move(buffer);
  return Status::Ok;
}

}  // namespace sr
