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

// Reads the currently bound read framebuffer (call before swapping).
CapturedImage CaptureFramebuffer(glm::ivec2 size);
bool WritePng(const std::string& path, const CapturedImage& image);

}  // namespace sr::gl
