// FrameCapture. GL reads rows bottom first; they are turned over once here (in bands of rows, one
// per core) so callers think in image rows.
// The PNG is written here too, as one IDAT chunk. Compressed, the rows are deflated in strips on a
// core each: every row gets the "up" filter (the difference from the row above, which suits
// rendered pictures) and zlib's fastest level, and each strip but the last ends on a full flush, so
// the strips join into one deflate stream. Stored, the rows go unfiltered into stored deflate blocks
// that the file takes straight from the image: only the blocks' headers are made, and the
// checksums are summed in bands of rows on a core each. Either way the stream's checksum and the
// chunk's CRC are combined from the parts': a standard PNG whose decoded pixels are exactly the
// captured ones. A file already at the path is written over in place and cut to the new length (not
// emptied first, which makes the file system free its blocks and, on some, wait for its last write).
#include "platform/render/frame_capture.h"

#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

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

// One part of the file: bytes that stay where they are until the file is written.
struct Piece {
  const std::uint8_t* data;
  std::size_t size;
};

// Writes the pieces in order as the whole file at `path`. A file already there is written over and
// then cut to the new length.
bool WriteFile(const std::string& path, const std::vector<Piece>& pieces) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  off_t written = 0;
  std::vector<iovec> batch;
  std::size_t next = 0;
  while (ok && next < pieces.size()) {
    batch.clear();
    for (; next < pieces.size() && batch.size() < IOV_MAX; ++next)
      if (pieces[next].size > 0) batch.push_back({const_cast<std::uint8_t*>(pieces[next].data), pieces[next].size});
    std::size_t first = 0;
    while (first < batch.size()) {
      const ssize_t n = writev(fd, batch.data() + first, static_cast<int>(std::min<std::size_t>(batch.size() - first, IOV_MAX)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      written += n;
      // Past what went out: whole pieces, then the front of a piece written in part.
      std::size_t left = static_cast<std::size_t>(n);
      while (first < batch.size() && left >= batch[first].iov_len) left -= batch[first++].iov_len;
      if (left > 0) {
        batch[first].iov_base = static_cast<std::uint8_t*>(batch[first].iov_base) + left;
        batch[first].iov_len -= left;
      }
    }
  }
  struct stat st {};
  if (ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != written) ok = ftruncate(fd, written) == 0;
  return close(fd) == 0 && ok;
}

// The IDAT chunk's head and tail around its deflate stream, and the rest of the file around them.
struct PngFrame {
  std::vector<std::uint8_t> head;  // signature, IHDR, IDAT's length and type, the zlib header
  std::vector<std::uint8_t> tail;  // the scanlines' checksum, IDAT's CRC, IEND
};

const std::uint8_t kZlibHeader[] = {0x78, 0x01};  // deflate, 32 KiB window, fastest level

// `deflated` bytes of deflate stream, whose own CRC is `streamCrc`, over scanlines whose checksum
// is `adler`. False when the chunk would be too long for a PNG.
bool Frame(const CapturedImage& image, std::size_t deflated, uLong streamCrc, uLong adler, PngFrame& f) {
  const std::size_t idatSize = sizeof kZlibHeader + deflated + 4;
  if (idatSize > 0x7FFFFFFFu) return false;  // a chunk's length is 31 bits
  std::vector<std::uint8_t> adlerBytes;
  PutBig32(adlerBytes, static_cast<std::uint32_t>(adler));
  uLong crc = crc32(crc32(0L, reinterpret_cast<const Bytef*>("IDAT"), 4), kZlibHeader, sizeof kZlibHeader);
  crc = crc32_combine(crc, streamCrc, static_cast<z_off_t>(deflated));
  crc = crc32(crc, adlerBytes.data(), static_cast<uInt>(adlerBytes.size()));

  f.head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(image.width));
  PutBig32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA, deflate, adaptive filtering, not interlaced
  PutChunk(f.head, "IHDR", header.data(), header.size());
  PutBig32(f.head, static_cast<std::uint32_t>(idatSize));
  f.head.insert(f.head.end(), {'I', 'D', 'A', 'T'});
  f.head.insert(f.head.end(), kZlibHeader, kZlibHeader + sizeof kZlibHeader);
  f.tail = adlerBytes;
  PutBig32(f.tail, static_cast<std::uint32_t>(crc));
  PutChunk(f.tail, "IEND", nullptr, 0);
  return true;
}

struct Strip {
  std::size_t firstRow = 0, endRow = 0;
  std::size_t bytes = 0;  // filtered bytes: a filter byte and the row's pixels, for each row
  std::vector<std::uint8_t> deflated;
  uLong adler = 0;  // of the scanlines
  uLong crc = 0;    // of the deflated bytes, as they stand in the file
  bool ok = false;
};

// Lays out one strip's rows as PNG scanlines filtered "up" (type 2, zeros above the first row) and
// deflates them raw at the fastest level. The last strip finishes the stream, the others end on a
// byte boundary with an empty dictionary so the next strip can follow directly.
void DeflateStrip(const CapturedImage& image, Strip& s, bool last) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> filtered(s.bytes);
  for (std::size_t y = s.firstRow; y < s.endRow; ++y) {
    std::uint8_t* out = filtered.data() + (y - s.firstRow) * (row + 1);
    const std::uint8_t* cur = image.rgba.data() + y * row;
    out[0] = 2;
    if (y == 0) {
      std::copy_n(cur, row, out + 1);
    } else {
      const std::uint8_t* above = cur - row;
      for (std::size_t i = 0; i < row; ++i) out[1 + i] = static_cast<std::uint8_t>(cur[i] - above[i]);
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
  s.crc = crc32(crc32(0L, nullptr, 0), s.deflated.data(), static_cast<uInt>(s.deflated.size()));
}

bool WriteCompressed(const std::string& path, const CapturedImage& image) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  const std::size_t height = static_cast<std::size_t>(image.height);
  // A strip is at most a few thousand rows' worth of bytes under zlib's 32-bit counts.
  if ((row + 1) * height > (std::size_t{1} << 31)) return false;
  const std::size_t stripCount = std::clamp<std::size_t>(height / 64, 1, kWorkers);
  std::vector<Strip> strips(stripCount);
  for (std::size_t i = 0; i < stripCount; ++i) {
    strips[i].firstRow = height * i / stripCount;
    strips[i].endRow = height * (i + 1) / stripCount;
    strips[i].bytes = (strips[i].endRow - strips[i].firstRow) * (row + 1);
  }
  ParallelFor(stripCount, [&](std::size_t i) { DeflateStrip(image, strips[i], i + 1 == stripCount); });
  std::size_t deflated = 0;
  uLong adler = adler32(0L, nullptr, 0), crc = crc32(0L, nullptr, 0);
  for (const Strip& s : strips) {
    if (!s.ok) return false;
    deflated += s.deflated.size();
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.bytes));
    crc = crc32_combine(crc, s.crc, static_cast<z_off_t>(s.deflated.size()));
  }
  PngFrame f;
  if (!Frame(image, deflated, crc, adler, f)) return false;
  std::vector<Piece> pieces = {{f.head.data(), f.head.size()}};
  for (const Strip& s : strips) pieces.push_back({s.deflated.data(), s.deflated.size()});
  pieces.push_back({f.tail.data(), f.tail.size()});
  return WriteFile(path, pieces);
}

// Stored deflate blocks hold at most this many bytes. A block holds whole scanlines; a scanline
// longer than that (a row of over 16383 pixels) takes blocks of its own, the last holding the rest.
constexpr std::size_t kStoredBlock = 65535;

bool WriteStored(const std::string& path, const CapturedImage& image) {
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  const std::size_t scan = row + 1;  // the filter byte (0: none) and the row
  const std::size_t height = static_cast<std::size_t>(image.height);
  const std::size_t rowsPerBlock = std::max<std::size_t>(kStoredBlock / scan, 1);
  const std::size_t blocksPerRow = (scan + kStoredBlock - 1) / kStoredBlock;  // 1 unless a row is too long
  const std::size_t blocks = blocksPerRow > 1 ? height * blocksPerRow : (height + rowsPerBlock - 1) / rowsPerBlock;
  // Every block's header: the final flag on the last, type 00 (stored), the length and its complement.
  std::vector<std::uint8_t> headers(blocks * 5);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t size = blocksPerRow > 1
                                 ? std::min(kStoredBlock, scan - (b % blocksPerRow) * kStoredBlock)
                                 : std::min(rowsPerBlock, height - b * rowsPerBlock) * scan;
    std::uint8_t* h = &headers[b * 5];
    h[0] = b + 1 == blocks ? 1 : 0;
    h[1] = static_cast<std::uint8_t>(size);
    h[2] = static_cast<std::uint8_t>(size >> 8);
    h[3] = static_cast<std::uint8_t>(~size);
    h[4] = static_cast<std::uint8_t>(~size >> 8);
  }
  static const std::uint8_t kNoFilter = 0;
  // The deflate stream's pieces for row y, in file order: block headers (put as not scanline), the
  // filter byte, the row.
  const auto rowPieces = [&](std::size_t y, auto&& put) {
    const std::uint8_t* pixels = image.rgba.data() + y * row;
    if (blocksPerRow == 1) {
      if (y % rowsPerBlock == 0) put(Piece{&headers[y / rowsPerBlock * 5], 5}, false);
      put(Piece{&kNoFilter, 1}, true);
      put(Piece{pixels, row}, true);
      return;
    }
    for (std::size_t b = 0; b < blocksPerRow; ++b) {
      put(Piece{&headers[(y * blocksPerRow + b) * 5], 5}, false);
      const std::size_t from = b * kStoredBlock, to = std::min(scan, from + kStoredBlock);  // in the scanline
      if (from == 0) put(Piece{&kNoFilter, 1}, true);
      const std::size_t rowFrom = from == 0 ? 0 : from - 1;
      put(Piece{pixels + rowFrom, to - 1 - rowFrom}, true);
    }
  };
  // The scanlines' checksum and the stream's CRC, in bands of rows on a core each.
  struct Band {
    uLong adler = 0, crc = 0;
    std::size_t bytes = 0;  // of stream (headers and scanlines)
  };
  const std::size_t bandCount = std::clamp<std::size_t>(height / 64, 1, kWorkers);
  std::vector<Band> bands(bandCount);
  ParallelFor(bandCount, [&](std::size_t i) {
    Band& band = bands[i];
    band.adler = adler32(0L, nullptr, 0);
    band.crc = crc32(0L, nullptr, 0);
    for (std::size_t y = height * i / bandCount; y < height * (i + 1) / bandCount; ++y)
      rowPieces(y, [&](const Piece& p, bool scanline) {
        const auto size = static_cast<uInt>(p.size);
        band.crc = crc32(band.crc, p.data, size);
        band.bytes += p.size;
        if (scanline) band.adler = adler32(band.adler, p.data, size);
      });
  });
  uLong adler = adler32(0L, nullptr, 0), crc = crc32(0L, nullptr, 0);
  std::size_t deflated = 0;
  for (std::size_t i = 0; i < bandCount; ++i) {
    const std::size_t rows = height * (i + 1) / bandCount - height * i / bandCount;
    adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(rows * scan));
    crc = crc32_combine(crc, bands[i].crc, static_cast<z_off_t>(bands[i].bytes));
    deflated += bands[i].bytes;
  }
  PngFrame f;
  if (!Frame(image, deflated, crc, adler, f)) return false;
  std::vector<Piece> pieces;
  pieces.reserve(2 + height * (2 + 2 * blocksPerRow));
  pieces.push_back({f.head.data(), f.head.size()});
  for (std::size_t y = 0; y < height; ++y) rowPieces(y, [&](const Piece& p, bool) { pieces.push_back(p); });
  pieces.push_back({f.tail.data(), f.tail.size()});
  return WriteFile(path, pieces);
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
  // Turned over in place, each band swapping its rows of the upper half with their mirror rows (a
  // row at a time through a spare row: a byte-wise swap is several times slower). A band is a few
  // megabytes of rows, so a frame-sized picture is turned on this thread alone, and only a big one
  // is worth the workers' start-up.
  constexpr std::size_t kBandBytes = std::size_t{4} << 20;
  const std::size_t pairs = rows / 2;
  const std::size_t bands = std::clamp<std::size_t>(pairs * row * 2 / kBandBytes, 1, kWorkers);
  ParallelFor(bands, [&](std::size_t band) {
    std::vector<std::uint8_t> spare(row);
    // Whole pixels opaque, in one row.
    const auto opaque = [&](std::uint8_t* r) {
      for (std::size_t i = 3; i < row; i += 4) r[i] = 255;
    };
    for (std::size_t y = pairs * band / bands; y < pairs * (band + 1) / bands; ++y) {
      std::uint8_t* upper = img.rgba.data() + row * y;
      std::uint8_t* lower = img.rgba.data() + row * (rows - 1 - y);
      std::memcpy(spare.data(), upper, row);
      std::memcpy(upper, lower, row);
      std::memcpy(lower, spare.data(), row);
      opaque(upper);
      opaque(lower);
    }
    // The middle row of an odd height stays where it is; the first band makes it opaque.
    if (band == 0 && rows % 2 == 1) opaque(img.rgba.data() + row * pairs);
  });
  return img;
}

bool WritePng(const std::string& path, const CapturedImage& image, PngRows rows) {
  if (image.width <= 0 || image.height <= 0 || image.width > (1 << 24) || image.height > (1 << 24)) return false;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  if (image.rgba.size() != row * static_cast<std::size_t>(image.height)) return false;
  return rows == PngRows::Stored ? WriteStored(path, image) : WriteCompressed(path, image);
}

}  // namespace sr::gl
