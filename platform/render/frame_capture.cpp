// FrameCapture. GL reads rows bottom first; they are flipped once here so callers think in image rows.
// The PNG is written here too: every row gets the "up" filter (the difference from the row above,
// which suits rendered pictures); strips of rows are filtered and deflated by zlib at its fastest
// level, each strip on a core of its own in one pass. Each strip but the last ends on a full flush,
// so the strips join into one deflate stream, and the stream's checksum is combined from theirs: a
// standard PNG whose decoded pixels are exactly the captured ones, written in a fraction of one
// core's time.
#include "platform/render/frame_capture.h"

#include <epoxy/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/parallel_for.h"

namespace sr::gl {

namespace {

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
  uLong adler = 0;
  bool ok = false;
};

// Filters one strip's rows (type 2, "up": the difference from the row above, zeros above the first
// row) and deflates them raw; the last strip finishes the stream, the others end on a byte boundary
// with an empty dictionary so the next strip can follow directly.
void FilterAndDeflateStrip(const CapturedImage& image, Strip& s, bool last) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> filtered(s.bytes);
  for (std::size_t y = s.firstRow; y < s.endRow; ++y) {
    std::uint8_t* out = filtered.data() + (y - s.firstRow) * (row + 1);
    const std::uint8_t* cur = image.rgba.data() + y * row;
    out[0] = 2;
    if (y == 0) {
      std::copy_n(cur, row, out + 1);
    } else {
      const std::uint8_t* up = cur - row;
      for (std::size_t i = 0; i < row; ++i) out[1 + i] = static_cast<std::uint8_t>(cur[i] - up[i]);
    }
  }
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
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
}

}  // namespace

CapturedImage CaptureFramebuffer(glm::ivec2 size) {
  CapturedImage img;
  img.width = std::max(size.x, 0);
  img.height = std::max(size.y, 0);
  const std::size_t row = static_cast<std::size_t>(img.width) * 4;
  std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(img.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glFinish();
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  img.rgba.resize(raw.size());
  for (int y = 0; y < img.height; ++y)
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(img.height - 1 - y)), row,
                img.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool WritePng(const std::string& path, const CapturedImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > (1 << 24) || image.height > (1 << 24)) return false;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  const std::size_t rows = static_cast<std::size_t>(image.height);
  if (image.rgba.size() != row * rows) return false;
  // A strip is at most a few thousand rows' worth of bytes under zlib's 32-bit counts.
  if ((row + 1) * rows > (std::size_t{1} << 31)) return false;

  const std::size_t stripCount = std::clamp<std::size_t>(rows / 64, 1, 8);
  std::vector<Strip> strips(stripCount);
  for (std::size_t i = 0; i < stripCount; ++i) {
    strips[i].firstRow = rows * i / stripCount;
    strips[i].endRow = rows * (i + 1) / stripCount;
    strips[i].bytes = (strips[i].endRow - strips[i].firstRow) * (row + 1);
  }
  ParallelFor(stripCount, [&](std::size_t i) { FilterAndDeflateStrip(image, strips[i], i + 1 == stripCount); });

  std::vector<std::uint8_t> zlib = {0x78, 0x01};  // deflate, 32 KiB window, fastest level
  uLong adler = adler32(0L, nullptr, 0);
  for (const Strip& s : strips) {
    if (!s.ok) return false;
    zlib.insert(zlib.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.bytes));
  }
  PutBig32(zlib, static_cast<std::uint32_t>(adler));

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(image.width));
  PutBig32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA, deflate, filtered, not interlaced
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "IDAT", zlib.data(), zlib.size());
  PutChunk(png, "IEND", nullptr, 0);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace sr::gl
