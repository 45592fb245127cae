// Shader compilation. Attribute locations are fixed in the sources (layout(location = N)), so the
// vertex arrays can be built once for every program.
#include "platform/render/shader_program.h"

#include <stdexcept>

namespace sr::gl {

namespace {

// Builds one stage from the version header plus body and returns its handle only once the driver
// reports success. A failure throws, so a caller never holds a shader that did not compile.
Shader Compile(GLenum type, std::string_view body, bool desktopGl) {
  const std::string header = desktopGl ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
  // GLSL accepts nothing but blanks and comments before #version, so the header goes in front. The
  // copy also supplies the terminating zero that glShaderSource relies on when its length array is
  // null; a string_view promises none.
  const std::string src = header + std::string(body);
  Shader shader(glCreateShader(type));
  const char* p = src.c_str();
  glShaderSource(shader.get(), 1, &p, nullptr);
  glCompileShader(shader.get());
  GLint ok = 0;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader.get(), sizeof log, nullptr, log);
    throw std::runtime_error(std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             " shader failed to compile: " + log);
  }
  return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view vertexSource, std::string_view fragmentSource, bool desktopGl) {
  Shader vs = Compile(GL_VERTEX_SHADER, vertexSource, desktopGl);
  Shader fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, desktopGl);
  // Created only after both stages compiled, so a compile error throws while program_ is still
  // empty.
  program_.Reset(glCreateProgram());
  glAttachShader(program_.get(), vs.get());
  glAttachShader(program_.get(), fs.get());
  glLinkProgram(program_.get());
  GLint ok = 0;
  glGetProgramiv(program_.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program_.get(), sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader program failed to link: ") + log);
  }
}

// Linear search over the names asked for so far; only a new name reaches the driver. A -1 is
// cached too, and GL ignores uniform writes to location -1.
GLint ShaderProgram::Uniform(const char* name) {
  for (const auto& [n, loc] : uniforms_)
    if (n == name) return loc;
  const GLint loc = glGetUniformLocation(program_.get(), name);
  uniforms_.emplace_back(name, loc);
  return loc;
}

}  // namespace sr::gl
