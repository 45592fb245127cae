// ShaderProgram: compiles and links one vertex + fragment pair and caches uniform locations.
// Sources are written without a #version line; the program prepends GLSL ES 3.00 (or desktop GLSL
// 3.30 when the context is a desktop fallback). A compile or link failure throws with the driver's
// log, so a broken shader never renders silently.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/gl_handle.h"

namespace sr::gl {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(std::string_view vertexSource, std::string_view fragmentSource, bool desktopGl);

  GLuint id() const { return program_.get(); }
  void Use() const { glUseProgram(program_.get()); }
  GLint Uniform(const char* name);  // -1 when the driver optimised it away

 private:
  Program program_;
  std::vector<std::pair<std::string, GLint>> uniforms_;
};

}  // namespace sr::gl
