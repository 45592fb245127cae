// FrameCapture: reads back what the default framebuffer shows and writes it as a PNG.
// Guarantees: the image's rows are top first (as a PNG wants), alpha is forced opaque, and a write
// failure is reported as false, never a crash. A PNG decodes to exactly the image's pixels.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sr::gl {

struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first

  const std::uint8_t* At(int x, int yFromTop) const {
    return &rgba[static_cast<std::size_t>((yFromTop * width + x) * 4)];
  }
};

// How a PNG's rows are deflated. Stored: as they are, for a picture wanted at once (a frame is
// written in about a millisecond; the file is about the raw size). Compressed: filtered and deflated
// at zlib's fastest level, a quarter of the size or less for rendered pictures, for big pictures
// that are kept (a level map), at several milliseconds of eight cores per frame-sized picture.
enum class PngRows { Stored, Compressed };

// Reads the currently bound read framebuffer (call before swapping).
CapturedImage CaptureFramebuffer(glm::ivec2 size);
bool WritePng(const std::string& path, const CapturedImage& image, PngRows rows = PngRows::Compressed);

}  // namespace sr::gl
