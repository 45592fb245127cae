// GlHandle: one owned OpenGL object name (buffer, vertex array, texture, shader, program).
// Guarantees: the name is deleted exactly once, when the handle dies or is reset; handles move but
// never copy. They must die while their GL context is current (the Renderer owns them all).
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace sr::gl {

template <void (*Delete)(GLuint)>
class GlHandle {
 public:
  GlHandle() = default;
  explicit GlHandle(GLuint name) : name_(name) {}
  ~GlHandle() { Reset(); }
  GlHandle(GlHandle&& o) noexcept : name_(std::exchange(o.name_, 0)) {}
  GlHandle& operator=(GlHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      name_ = std::exchange(o.name_, 0);
    }
    return *this;
  }
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void Reset(GLuint name = 0) {
    if (name_) Delete(name_);
    name_ = name;
  }

 private:
  GLuint name_ = 0;
};

inline void DeleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void DeleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void DeleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void DeleteShader(GLuint n) { glDeleteShader(n); }
inline void DeleteProgram(GLuint n) { glDeleteProgram(n); }

using Buffer = GlHandle<DeleteBuffer>;
using VertexArray = GlHandle<DeleteVertexArray>;
using Texture = GlHandle<DeleteTexture>;
using Shader = GlHandle<DeleteShader>;
using Program = GlHandle<DeleteProgram>;

inline Buffer MakeBuffer() {
  GLuint n = 0;
  glGenBuffers(1, &n);
  return Buffer(n);
}
inline VertexArray MakeVertexArray() {
  GLuint n = 0;
  glGenVertexArrays(1, &n);
  return VertexArray(n);
}
inline Texture MakeTexture() {
  GLuint n = 0;
  glGenTextures(1, &n);
  return Texture(n);
}

}  // namespace sr::gl
