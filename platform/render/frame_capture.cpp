// FrameCapture. GL reads rows bottom first; they are turned over once here (in bands of rows, one
// per core) so callers think in image rows.
// The PNG is written here too, in strips of rows on a core each. Compressed, every row gets the "up"
// filter (the difference from the row above, which suits rendered pictures) and zlib's fastest
// level; stored, the rows go unfiltered into stored deflate blocks. Each strip but the last ends on
// a full flush, so the strips join into one deflate stream, and the stream's checksum and the
// chunk's CRC are combined from theirs: a standard PNG whose decoded pixels are exactly the captured
// ones, and the main thread never reads the pixels again.
#include "platform/render/frame_capture.h"

#include <epoxy/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/parallel_for.h"

namespace sr::gl {

namespace {

constexpr std::size_t kWorkers = 8;  // cores sharing a picture's rows

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  PutBig32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

struct Strip {
  std::size_t firstRow = 0, endRow = 0;
  std::size_t bytes = 0;  // filtered bytes: a filter byte and the row's pixels, for each row
  std::vector<std::uint8_t> deflated;
  uLong adler = 0;  // of the scanlines
  uLong crc = 0;    // of the stored blocks, as they stand in the file
  bool ok = false;
};

// Lays out one strip's rows as PNG scanlines and deflates them raw: compressed, filtered "up" (type
// 2, zeros above the first row) at the fastest level; stored, unfiltered (type 0) in stored blocks.
// The last strip finishes the stream, the others end on a byte boundary with an empty dictionary so
// the next strip can follow directly.
void DeflateStrip(const CapturedImage& image, Strip& s, bool last, PngRows rows) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  const bool up = rows == PngRows::Compressed;
  std::vector<std::uint8_t> filtered(s.bytes);
  for (std::size_t y = s.firstRow; y < s.endRow; ++y) {
    std::uint8_t* out = filtered.data() + (y - s.firstRow) * (row + 1);
    const std::uint8_t* cur = image.rgba.data() + y * row;
    out[0] = up ? 2 : 0;
    if (!up || y == 0) {
      std::copy_n(cur, row, out + 1);
    } else {
      const std::uint8_t* above = cur - row;
      for (std::size_t i = 0; i < row; ++i) out[1 + i] = static_cast<std::uint8_t>(cur[i] - above[i]);
    }
  }
  z_stream z{};
  if (deflateInit2(&z, up ? Z_BEST_SPEED : Z_NO_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  s.deflated.resize(deflateBound(&z, static_cast<uLong>(s.bytes)) + 16);
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(s.bytes);
  z.next_out = s.deflated.data();
  z.avail_out = static_cast<uInt>(s.deflated.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
  // Out of room would leave output pending (avail_out 0); the bound above makes that impossible.
  s.ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
  s.deflated.resize(s.deflated.size() - z.avail_out);
  deflateEnd(&z);
  s.adler = adler32(adler32(0L, nullptr, 0), filtered.data(), static_cast<uInt>(s.bytes));
  s.crc = crc32(crc32(0L, nullptr, 0), s.deflated.data(), static_cast<uInt>(s.deflated.size()));
}

}  // namespace

CapturedImage CaptureFramebuffer(glm::ivec2 size) {
  CapturedImage img;
  img.width = std::max(size.x, 0);
  img.height = std::max(size.y, 0);
  const std::size_t row = static_cast<std::size_t>(img.width) * 4;
  const std::size_t rows = static_cast<std::size_t>(img.height);
  img.rgba.resize(row * rows);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glFinish();
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // Turned over in place, each band swapping its rows of the upper half with their mirror rows.
  const std::size_t pairs = rows / 2;
  const std::size_t bands = std::clamp<std::size_t>(pairs / 32, 1, kWorkers);
  ParallelFor(bands, [&](std::size_t band) {
    for (std::size_t y = pairs * band / bands; y < pairs * (band + 1) / bands; ++y)
      std::swap_ranges(img.rgba.data() + row * y, img.rgba.data() + row * (y + 1), img.rgba.data() + row * (rows - 1 - y));
    // The alpha of this band's rows, and of the middle row of an odd height with the first band.
    const auto opaque = [&](std::size_t y) {
      for (std::size_t i = row * y + 3; i < row * (y + 1); i += 4) img.rgba[i] = 255;
    };
    for (std::size_t y = pairs * band / bands; y < pairs * (band + 1) / bands; ++y) {
      opaque(y);
      opaque(rows - 1 - y);
    }
    if (band == 0 && rows % 2 == 1) opaque(pairs);
  });
  return img;
}

bool WritePng(const std::string& path, const CapturedImage& image, PngRows rows) {
  if (image.width <= 0 || image.height <= 0 || image.width > (1 << 24) || image.height > (1 << 24)) return false;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  const std::size_t height = static_cast<std::size_t>(image.height);
  if (image.rgba.size() != row * height) return false;
  // A strip is at most a few thousand rows' worth of bytes under zlib's 32-bit counts.
  if ((row + 1) * height > (std::size_t{1} << 31)) return false;

  const std::size_t stripCount = std::clamp<std::size_t>(height / 64, 1, kWorkers);
  std::vector<Strip> strips(stripCount);
  for (std::size_t i = 0; i < stripCount; ++i) {
    strips[i].firstRow = height * i / stripCount;
    strips[i].endRow = height * (i + 1) / stripCount;
    strips[i].bytes = (strips[i].endRow - strips[i].firstRow) * (row + 1);
  }
  ParallelFor(stripCount, [&](std::size_t i) { DeflateStrip(image, strips[i], i + 1 == stripCount, rows); });

  // One IDAT chunk: the zlib header, the strips, the checksum of the scanlines. Its CRC is combined
  // from the strips' own, so the main thread neither copies nor reads the pixels again.
  const std::uint8_t zlibHeader[] = {0x78, 0x01};  // deflate, 32 KiB window, fastest level
  std::size_t idatSize = sizeof zlibHeader + 4;
  uLong adler = adler32(0L, nullptr, 0);
  uLong crc = crc32(crc32(0L, reinterpret_cast<const Bytef*>("IDAT"), 4), zlibHeader, sizeof zlibHeader);
  for (const Strip& s : strips) {
    if (!s.ok) return false;
    idatSize += s.deflated.size();
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.bytes));
    crc = crc32_combine(crc, s.crc, static_cast<z_off_t>(s.deflated.size()));
  }
  if (idatSize > 0x7FFFFFFFu) return false;  // a chunk's length is 31 bits
  std::vector<std::uint8_t> adlerBytes;
  PutBig32(adlerBytes, static_cast<std::uint32_t>(adler));
  crc = crc32(crc, adlerBytes.data(), static_cast<uInt>(adlerBytes.size()));

  std::vector<std::uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(image.width));
  PutBig32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA, deflate, adaptive filtering, not interlaced
  PutChunk(head, "IHDR", header.data(), header.size());
  PutBig32(head, static_cast<std::uint32_t>(idatSize));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  head.insert(head.end(), zlibHeader, zlibHeader + sizeof zlibHeader);
  std::vector<std::uint8_t> tail = adlerBytes;
  PutBig32(tail, static_cast<std::uint32_t>(crc));
  PutChunk(tail, "IEND", nullptr, 0);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  const auto put = [&](const std::vector<std::uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  };
  if (!put(head)) return false;
  for (const Strip& s : strips)
    if (!put(s.deflated)) return false;
  if (!put(tail)) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace sr::gl
