// Feedback mode, for what the game feeds back: filled triangles in 3D
// window coordinates (GL_3D). Triangles are transformed as GL would draw
// them and written whole, one GL_POLYGON_TOKEN each; nothing is clipped,
// since what the game feeds back lies inside the view.
#include "platform/web/webgl.h"

namespace webgl {

namespace {

struct feedbackStore {
  bool active = false;
  GLfloat *buffer = nullptr;
  GLint size = 0, used = 0;
  bool overflow = false;
};

feedbackStore &F() {
  static feedbackStore s;
  return s;
}

void put(float v) {
  feedbackStore &s = F();
  if (s.used >= s.size) {
    s.overflow = true;
    return;
  }
  s.buffer[s.used++] = v;
}

} // namespace

bool feedbackMode() { return F().active; }

void feedBack(shape kind, const std::vector<vertex> &geometry) {
  if (kind != shape::triangles)
    return;
  for (size_t i = 0; i + 2 < geometry.size(); i += 3) {
    put(static_cast<float>(GL_POLYGON_TOKEN));
    put(3);
    for (size_t k = 0; k < 3; ++k) {
      float window[3];
      toWindow(geometry[i + k].pos, window);
      for (float v : window)
        put(v);
    }
  }
}

} // namespace webgl

using namespace webgl;

extern "C" {

void glFeedbackBuffer(GLsizei size, GLenum type, GLfloat *buffer) {
  feedbackStore &s = F();
  // Only 3D positions are fed back: other types give an empty buffer.
  s.buffer = type == GL_3D ? buffer : nullptr;
  s.size = type == GL_3D && buffer != nullptr && size > 0 ? size : 0;
}

GLint glRenderMode(GLenum mode) {
  feedbackStore &s = F();
  GLint result = 0;
  if (s.active)
    result = s.overflow ? -1 : s.used;
  flush();
  s.active = mode == GL_FEEDBACK;
  s.used = 0;
  s.overflow = false;
  return result;
}

} // extern "C"
