// The layer's one way into WebGL. The layer defines many of GL's own names
// (glTexImage2D, glShaderSource, glGetIntegerv...), so a plain gl* call in
// its code would reach the layer itself or Emscripten's WebGL depending on
// whether the name happens to be overridden. Its code calls WebGL only
// through these short names, which are Emscripten's emscripten_gl* entry
// points: they always reach WebGL, whatever the layer defines.
#pragma once

#include <GL/gl.h>

#include <cstddef>

extern "C" {
void emscripten_glActiveTexture(GLenum);
void emscripten_glAttachShader(GLuint, GLuint);
void emscripten_glBindAttribLocation(GLuint, GLuint, const GLchar *);
void emscripten_glBindBuffer(GLenum, GLuint);
void emscripten_glBindTexture(GLenum, GLuint);
void emscripten_glBlendFunc(GLenum, GLenum);
void emscripten_glBufferData(GLenum, GLsizeiptr, const void *, GLenum);
void emscripten_glClear(GLbitfield);
void emscripten_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
void emscripten_glCompileShader(GLuint);
GLuint emscripten_glCreateProgram();
GLuint emscripten_glCreateShader(GLenum);
void emscripten_glDeleteBuffers(GLsizei, const GLuint *);
void emscripten_glDisable(GLenum);
void emscripten_glDisableVertexAttribArray(GLuint);
void emscripten_glDrawArrays(GLenum, GLint, GLsizei);
void emscripten_glDrawElements(GLenum, GLsizei, GLenum, const void *);
void emscripten_glEnable(GLenum);
void emscripten_glEnableVertexAttribArray(GLuint);
void emscripten_glFinish();
void emscripten_glFlush();
void emscripten_glGenBuffers(GLsizei, GLuint *);
void emscripten_glGenTextures(GLsizei, GLuint *);
void emscripten_glGetIntegerv(GLenum, GLint *);
GLint emscripten_glGetAttribLocation(GLuint, const GLchar *);
void emscripten_glGetProgramInfoLog(GLuint, GLsizei, GLsizei *, GLchar *);
void emscripten_glGetProgramiv(GLuint, GLenum, GLint *);
void emscripten_glGetShaderInfoLog(GLuint, GLsizei, GLsizei *, GLchar *);
void emscripten_glGetShaderiv(GLuint, GLenum, GLint *);
GLint emscripten_glGetUniformLocation(GLuint, const GLchar *);
void emscripten_glLinkProgram(GLuint);
void emscripten_glPixelStorei(GLenum, GLint);
void emscripten_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                             void *);
void emscripten_glShaderSource(GLuint, GLsizei, const GLchar *const *,
                               const GLint *);
void emscripten_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint,
                             GLenum, GLenum, const void *);
void emscripten_glTexParameteri(GLenum, GLenum, GLint);
void emscripten_glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei,
                                GLenum, GLenum, const void *);
void emscripten_glUniform1f(GLint, GLfloat);
void emscripten_glUniform1i(GLint, GLint);
void emscripten_glUniform3fv(GLint, GLsizei, const GLfloat *);
void emscripten_glUniform4fv(GLint, GLsizei, const GLfloat *);
void emscripten_glUniformMatrix3fv(GLint, GLsizei, GLboolean, const GLfloat *);
void emscripten_glUniformMatrix4fv(GLint, GLsizei, GLboolean, const GLfloat *);
void emscripten_glUseProgram(GLuint);
void emscripten_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei,
                                      const void *);
void emscripten_glViewport(GLint, GLint, GLsizei, GLsizei);
}

namespace webgl::gpu {

// Buffers, arrays and drawing.
inline void genBuffer(GLuint *out) { emscripten_glGenBuffers(1, out); }
inline void deleteBuffer(GLuint b) { emscripten_glDeleteBuffers(1, &b); }
inline void bindBuffer(GLenum target, GLuint b) {
  emscripten_glBindBuffer(target, b);
}
inline void bufferData(GLenum target, size_t bytes, const void *data,
                       GLenum usage) {
  emscripten_glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
}
inline void enableArray(GLuint slot) {
  emscripten_glEnableVertexAttribArray(slot);
}
inline void disableArray(GLuint slot) {
  emscripten_glDisableVertexAttribArray(slot);
}
inline void attribPointer(GLuint slot, GLint size, GLsizei stride,
                          size_t offset) {
  emscripten_glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void *>(offset));
}
inline void drawArrays(GLenum mode, GLint first, GLsizei count) {
  emscripten_glDrawArrays(mode, first, count);
}
inline void drawElements16(GLenum mode, GLsizei count) {
  emscripten_glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
}

// Shaders and programs.
inline GLuint createShader(GLenum kind) {
  return emscripten_glCreateShader(kind);
}
inline void shaderSource(GLuint shader, const char *text) {
  emscripten_glShaderSource(shader, 1, &text, nullptr);
}
inline void compileShader(GLuint shader) { emscripten_glCompileShader(shader); }
inline GLuint createProgram() { return emscripten_glCreateProgram(); }
inline void attachShader(GLuint program, GLuint shader) {
  emscripten_glAttachShader(program, shader);
}
inline void bindAttribLocation(GLuint program, GLuint slot, const char *name) {
  emscripten_glBindAttribLocation(program, slot, name);
}
inline void linkProgram(GLuint program) { emscripten_glLinkProgram(program); }
inline void useProgram(GLuint program) { emscripten_glUseProgram(program); }
inline GLint attribLocation(GLuint program, const char *name) {
  return emscripten_glGetAttribLocation(program, name);
}
inline GLint uniformLocation(GLuint program, const char *name) {
  return emscripten_glGetUniformLocation(program, name);
}
inline GLint shaderParameter(GLuint shader, GLenum name) {
  GLint v = 0;
  emscripten_glGetShaderiv(shader, name, &v);
  return v;
}
inline GLint programParameter(GLuint program, GLenum name) {
  GLint v = 0;
  emscripten_glGetProgramiv(program, name, &v);
  return v;
}
inline void shaderLog(GLuint shader, GLsizei size, char *out) {
  emscripten_glGetShaderInfoLog(shader, size, nullptr, out);
}
inline void programLog(GLuint program, GLsizei size, char *out) {
  emscripten_glGetProgramInfoLog(program, size, nullptr, out);
}

// Uniforms.
// A uniform the program does not have (location -1) is set to nothing,
// and the call is not made: each one still crosses into the browser.
inline void uniform1f(GLint at, float v) {
  if (at >= 0)
    emscripten_glUniform1f(at, v);
}
inline void uniform1i(GLint at, GLint v) {
  if (at >= 0)
    emscripten_glUniform1i(at, v);
}
inline void uniform3fv(GLint at, const float *v) {
  if (at >= 0)
    emscripten_glUniform3fv(at, 1, v);
}
inline void uniform4fv(GLint at, const float *v) {
  if (at >= 0)
    emscripten_glUniform4fv(at, 1, v);
}
inline void uniformMatrix3(GLint at, const float *m) {
  if (at >= 0)
    emscripten_glUniformMatrix3fv(at, 1, GL_FALSE, m);
}
inline void uniformMatrix4(GLint at, const float *m) {
  if (at >= 0)
    emscripten_glUniformMatrix4fv(at, 1, GL_FALSE, m);
}

// Textures and pixels.
inline void genTexture(GLuint *out) { emscripten_glGenTextures(1, out); }
inline void bindTexture2D(GLuint t) {
  emscripten_glBindTexture(GL_TEXTURE_2D, t);
}
inline void texParameter(GLenum target, GLenum name, GLint v) {
  emscripten_glTexParameteri(target, name, v);
}
inline void texImage2D(GLenum target, GLint level, GLint internal, GLsizei w,
                       GLsizei h, GLint border, GLenum format, GLenum type,
                       const void *pixels) {
  emscripten_glTexImage2D(target, level, internal, w, h, border, format, type,
                          pixels);
}
inline void texSubImage2D(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                          const void *pixels) {
  emscripten_glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format,
                             GL_UNSIGNED_BYTE, pixels);
}
inline void pixelStore(GLenum name, GLint v) {
  emscripten_glPixelStorei(name, v);
}
inline void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                       GLenum type, void *out) {
  emscripten_glReadPixels(x, y, w, h, format, type, out);
}

// The rest of the pipeline's state.
inline void enable(GLenum cap) { emscripten_glEnable(cap); }
inline void disable(GLenum cap) { emscripten_glDisable(cap); }
inline void viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  emscripten_glViewport(x, y, w, h);
}
inline void clear(GLbitfield mask) { emscripten_glClear(mask); }
inline void blendFunc(GLenum s, GLenum d) { emscripten_glBlendFunc(s, d); }
inline void clearColor(const float c[4]) {
  emscripten_glClearColor(c[0], c[1], c[2], c[3]);
}
inline void integers(GLenum name, GLint *out) {
  emscripten_glGetIntegerv(name, out);
}
inline void finish() { emscripten_glFinish(); }
inline void flush() { emscripten_glFlush(); }

// A lost context and its restore (webgl_backend.cpp). Emscripten's tables of
// objects by name:
enum class table { textures, shaders, programs, buffers };
// Lets go of the object under `name`, which a lost context took.
void forget(table t, GLuint name);
// Puts a new object under `name` (a texture, shader of `shaderKind` or
// program): the name the game holds stays good. A program keeps the ids
// Emscripten gave its uniforms.
void renew(table t, GLuint name, GLenum shaderKind = 0);
// Links a renewed program, its uniforms under the ids they had.
void linkKeepingUniformIds(GLuint program);
// Asks again for the extensions Emscripten's GL library enables: the
// objects it had are the lost context's.
void renewExtensions();
// Calls atoll_webgl_restored() whenever the canvas's context is restored.
void listenForRestore();
bool contextLost();

} // namespace webgl::gpu
