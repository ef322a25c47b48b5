// The GLU and GLUT helpers the game calls that the browser's libraries lack
// or get wrong: the camera matrices, texture upload through GLU, cylinders
// and spheres. The shapes are drawn through immediate mode, so they land in
// display lists and feedback like any other geometry.
#include "platform/web/webgl.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <vector>

struct GLUquadric {
  int unused;
};

namespace {

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void normalise(double v[3]) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0)
    return;
  for (int i = 0; i < 3; ++i)
    v[i] /= len;
}

// The power of two nearest to `n` (GLU's choice when it scales an image
// whose sides GL does not take).
int nearestPowerOfTwo(int n) {
  int p = 1;
  while (p * 2 <= n)
    p *= 2;
  return n - p > p * 2 - n ? p * 2 : p;
}

void spherePoint(int slices, int stacks, int slice, int stack, float out[3]) {
  const double theta = 2 * M_PI * slice / slices;
  const double phi = M_PI * stack / stacks;
  out[0] = static_cast<float>(std::cos(theta) * std::sin(phi));
  out[1] = static_cast<float>(std::sin(theta) * std::sin(phi));
  out[2] = static_cast<float>(std::cos(phi));
}

} // namespace

extern "C" {

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
               GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz) {
  double f[3] = {cx - ex, cy - ey, cz - ez};
  double up[3] = {ux, uy, uz};
  normalise(f);
  double s[3], u[3];
  cross(f, up, s);
  normalise(s);
  cross(s, f, u);
  const double m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                        s[2], u[2], -f[2], 0, 0,    0,    0,     1};
  glMultMatrixd(m);
  glTranslated(-ex, -ey, -ez);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear,
                    GLdouble zFar) {
  const double half = fovy / 2 * M_PI / 180;
  const double depth = zFar - zNear;
  const double sine = std::sin(half);
  if (depth == 0 || sine == 0 || aspect == 0)
    return;
  const double f = std::cos(half) / sine;
  const double m[16] = {f / aspect,
                        0,
                        0,
                        0,
                        0,
                        f,
                        0,
                        0,
                        0,
                        0,
                        -(zFar + zNear) / depth,
                        -1,
                        0,
                        0,
                        -2 * zNear * zFar / depth,
                        0};
  glMultMatrixd(m);
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
  glOrtho(left, right, bottom, top, -1, 1);
}

GLint gluBuild2DMipmaps(GLenum target, GLint internal, GLsizei width,
                        GLsizei height, GLenum format, GLenum type,
                        const void *data) {
  if (width <= 0 || height <= 0 || data == nullptr || type != GL_UNSIGNED_BYTE)
    return GLU_INVALID_VALUE;
  // The game samples level 0 alone (its minification filter is linear), so
  // level 0 is all that is made: the image scaled to sides that are powers
  // of two, as GLU scales it, by averaging the pixels each new one covers.
  const int channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
  const int w = nearestPowerOfTwo(width), h = nearestPowerOfTwo(height);
  const unsigned char *in = static_cast<const unsigned char *>(data);
  std::vector<unsigned char> out(static_cast<size_t>(w) * h * channels);
  const GLint align = std::max(1, webgl::unpackAlignment());
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  const size_t stride = (rowBytes + align - 1) / align * align;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int x0 = x * width / w, x1 = std::max(x0 + 1, (x + 1) * width / w);
      const int y0 = y * height / h,
                y1 = std::max(y0 + 1, (y + 1) * height / h);
      for (int c = 0; c < channels; ++c) {
        unsigned sum = 0, n = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx, ++n)
            sum += in[yy * stride + static_cast<size_t>(xx) * channels + c];
        out[(static_cast<size_t>(y) * w + x) * channels + c] =
            static_cast<unsigned char>((sum + n / 2) / n);
      }
    }
  // The scaled rows are packed tight.
  webgl::texImage(target, 0, internal, w, h, 0, format, type, out.data(), 1);
  return 0;
}

GLUquadric *gluNewQuadric() { return new GLUquadric{0}; }

void gluDeleteQuadric(GLUquadric *q) { delete q; }

void gluCylinder(GLUquadric *, GLdouble base, GLdouble top, GLdouble height,
                 GLint slices, GLint stacks) {
  if (slices < 2 || stacks < 1 || height == 0)
    return;
  // The side's slope tilts every normal by the same amount.
  const double nz = (base - top) / height;
  for (int j = 0; j < stacks; ++j) {
    const double z0 = height * j / stacks, z1 = height * (j + 1) / stacks;
    const double r0 = base + (top - base) * j / stacks;
    const double r1 = base + (top - base) * (j + 1) / stacks;
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= slices; ++i) {
      const double a = 2 * M_PI * (i == slices ? 0 : i) / slices;
      const double sx = std::sin(a), cy = std::cos(a);
      double n[3] = {sx, cy, nz};
      normalise(n);
      glNormal3d(n[0], n[1], n[2]);
      glVertex3d(r0 * sx, r0 * cy, z0);
      glVertex3d(r1 * sx, r1 * cy, z1);
    }
    glEnd();
  }
}

void glutSolidSphere(GLdouble radius, GLint slices, GLint stacks) {
  if (slices < 1 || stacks < 1)
    return;
  // From the +z pole down, one strip per stack; a unit sphere's normals are
  // its points.
  for (int j = 0; j < stacks; ++j) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= slices; ++i) {
      for (int k = 0; k < 2; ++k) {
        float p[3];
        spherePoint(slices, stacks, i % slices, j + k, p);
        glNormal3f(p[0], p[1], p[2]);
        glVertex3d(p[0] * radius, p[1] * radius, p[2] * radius);
      }
    }
    glEnd();
  }
}

void glutWireSphere(GLdouble radius, GLint slices, GLint stacks) {
  if (slices < 1 || stacks < 1)
    return;
  float p[3];
  // The circles of latitude between the poles, then the meridians.
  for (int j = 1; j < stacks; ++j) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < slices; ++i) {
      spherePoint(slices, stacks, i, j, p);
      glNormal3f(p[0], p[1], p[2]);
      glVertex3d(p[0] * radius, p[1] * radius, p[2] * radius);
    }
    glEnd();
  }
  for (int i = 0; i < slices; ++i) {
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= stacks; ++j) {
      spherePoint(slices, stacks, i, j, p);
      glNormal3f(p[0], p[1], p[2]);
      glVertex3d(p[0] * radius, p[1] * radius, p[2] * radius);
    }
    glEnd();
  }
}

} // extern "C"
