// WritePng: the file is a PNG that a standard decoder reads back to exactly the image's pixels,
// whatever the size (one row, fewer rows than a strip, several strips, rows longer than a stored
// block), stored or compressed, also over a longer file already at the path; an unwritable path or
// a malformed image is a plain false.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/temp_dir.h"
#include "platform/render/frame_capture.h"

namespace sr::gl {
namespace {

CapturedImage Pattern(int w, int h) {
  CapturedImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w * h * 4));
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < img.rgba.size(); ++i) {
    // Smooth areas, edges and noise, as in a rendered frame.
    x = x * 1103515245u + 12345u;
    const std::size_t px = i / 4;
    img.rgba[i] = (px / 97) % 3 == 0 ? static_cast<std::uint8_t>(x >> 24) : static_cast<std::uint8_t>(px / 7 + i % 4 * 60);
  }
  return img;
}

std::uint32_t Big32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                                    static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}

// Checks what a lenient decoder may skip: every chunk's CRC, and the zlib stream's own checksum and
// length (uncompress verifies both).
void ExpectStrictlyValid(const std::string& file, const CapturedImage& img) {
  ASSERT_GT(file.size(), 8u);
  std::size_t at = 8;
  std::string idat;
  bool ended = false;
  while (at + 12 <= file.size() && !ended) {
    const std::uint32_t len = Big32(file, at);
    ASSERT_LE(at + 12 + len, file.size());
    const std::string type = file.substr(at + 4, 4);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data() + at + 4), len + 4);
    EXPECT_EQ(crc, Big32(file, at + 8 + len)) << type;
    if (type == "IDAT") idat += file.substr(at + 8, len);
    ended = type == "IEND";
    at += 12 + len;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(at, file.size());
  std::vector<Bytef> rows(static_cast<std::size_t>((img.width * 4 + 1) * img.height));
  uLongf size = static_cast<uLongf>(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
            Z_OK);
  EXPECT_EQ(size, rows.size());
}

TEST(FrameCaptureTest, APngDecodesToExactlyThePixelsAtEverySizeStoredOrCompressed) {
  test::TempDir dir;
  // 16383 pixels make the longest row a stored block holds (with its filter byte); 16400 need two.
  const int sizes[][2] = {{1, 1}, {7, 3}, {33, 65}, {300, 129}, {540, 960}, {16383, 2}, {16400, 3}};
  for (const PngRows rows : {PngRows::Compressed, PngRows::Stored})
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + (rows == PngRows::Stored ? " stored" : " compressed"));
    const CapturedImage img = Pattern(s[0], s[1]);
    const std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(WritePng(path, img, rows));
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, img.width);
    EXPECT_EQ(h, img.height);
    EXPECT_EQ(channels, 4);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), decoded));
    stbi_image_free(decoded);
    ExpectStrictlyValid(test::ReadBytes(path), img);
  }
}

// A picture written where a bigger one was leaves nothing of the old file behind.
TEST(FrameCaptureTest, APictureWrittenOverALongerFileIsTheWholeFile) {
  test::TempDir dir;
  const std::string path = (dir / "shot.png").string();
  for (const PngRows rows : {PngRows::Compressed, PngRows::Stored}) {
    SCOPED_TRACE(rows == PngRows::Stored ? "stored" : "compressed");
    ASSERT_TRUE(WritePng(path, Pattern(300, 200), PngRows::Stored));
    const CapturedImage small = Pattern(20, 10);
    ASSERT_TRUE(WritePng(path, small, rows));
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    EXPECT_TRUE(std::equal(small.rgba.begin(), small.rgba.end(), decoded));
    stbi_image_free(decoded);
    ExpectStrictlyValid(test::ReadBytes(path), small);  // ends where the PNG ends
  }
}

// A kept picture (a level map) is compressed; one wanted at once is stored at about its raw size.
TEST(FrameCaptureTest, ACompressedPictureIsAFractionOfItsStoredSize) {
  test::TempDir dir;
  CapturedImage img;  // a rendered look: flat areas, a gradient, a few edges
  img.width = 540;
  img.height = 960;
  img.rgba.resize(540u * 960u * 4u);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * img.width + x) * 4)];
      p[0] = static_cast<std::uint8_t>(y / 4);
      p[1] = static_cast<std::uint8_t>(x < 200 ? 40 : 180);
      p[2] = static_cast<std::uint8_t>((x / 60 + y / 60) % 2 ? 230 : 20);
      p[3] = 255;
    }
  const std::string stored = (dir / "stored.png").string(), compressed = (dir / "compressed.png").string();
  ASSERT_TRUE(WritePng(stored, img, PngRows::Stored));
  ASSERT_TRUE(WritePng(compressed, img, PngRows::Compressed));
  const std::size_t storedSize = test::ReadBytes(stored).size(), compressedSize = test::ReadBytes(compressed).size();
  EXPECT_GE(storedSize, img.rgba.size());
  EXPECT_LT(compressedSize * 4, storedSize);
}

TEST(FrameCaptureTest, AnUnwritablePathOrAMalformedImageIsFalse) {
  test::TempDir dir;
  EXPECT_FALSE(WritePng((dir / "no-such-folder" / "shot.png").string(), Pattern(4, 4)));
  CapturedImage empty;
  EXPECT_FALSE(WritePng((dir / "empty.png").string(), empty));
  CapturedImage short_ = Pattern(4, 4);
  short_.rgba.pop_back();
  EXPECT_FALSE(WritePng((dir / "short.png").string(), short_));
}

}  // namespace
}  // namespace sr::gl
