#include "heavy_reference.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kWidth = 800, kHeight = 600;
const int kFillVertices = 6;
// Reference A's triangles: right triangles with legs of 1.5 pixels, about a
// pixel each, so that they cost the rasteriser no more than they must.
const double kTinyLegs = 1.5;
// How often the fill's texture repeats across the window, about as often as
// the sand does in the game's view.
const float kFillRepeats = 10.0f;

struct vertex {
  float x, y, z, s, t;
};

} // namespace

bool canCountFrames() { return GLEW_ARB_pipeline_statistics_query != 0; }

frameCounts countFrame(const std::function<void()> &draw) {
  const GLenum targets[3] = {GL_CLIPPING_INPUT_PRIMITIVES_ARB,
                             GL_FRAGMENT_SHADER_INVOCATIONS_ARB,
                             GL_SAMPLES_PASSED};
  GLuint queries[3] = {0, 0, 0};
  glGenQueries(3, queries);
  for (int i = 0; i < 3; ++i)
    glBeginQuery(targets[i], queries[i]);
  draw();
  GLuint64 v[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    glEndQuery(targets[i]);
    glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &v[i]);
  }
  glDeleteQueries(3, queries);
  frameCounts counts;
  counts.triangles = v[0];
  counts.fragments = v[1];
  counts.samplesPassed = v[2];
  return counts;
}

referenceFrame::referenceFrame(uint64_t triangles, uint64_t fragments,
                               unsigned int fillTexture)
    : triangles_(triangles), blended_(fragments != 0),
      fillTexture_(fillTexture) {
  glGenBuffers(1, &buffer_);
  build(kTinyLegs);
  if (!blended_ || triangles == 0)
    return;
  // Legs for the wanted work, corrected by what the GL really counts (the
  // rasteriser works in blocks, and the window's border cuts triangles off).
  const double fill =
      static_cast<double>(countFrame([this] { drawFill(); }).fragments);
  const double wanted = static_cast<double>(fragments) - fill;
  if (wanted <= 0)
    return;
  double legs = std::sqrt(2.0 * wanted / static_cast<double>(triangles));
  for (int round = 0; round < 6; ++round) {
    build(legs);
    double got =
        static_cast<double>(countFrame([this] { draw(); }).fragments) - fill;
    if (got <= 0 || std::fabs(got - wanted) < 0.005 * wanted)
      break;
    legs *= std::sqrt(wanted / got);
  }
}

referenceFrame::~referenceFrame() { glDeleteBuffers(1, &buffer_); }

void referenceFrame::build(double legs) {
  legs = std::min(legs, static_cast<double>(kHeight));
  std::vector<vertex> v;
  v.reserve(kFillVertices + 3 * triangles_);
  // The fill, a little behind the triangles.
  const float W = kWidth, H = kHeight, r = kFillRepeats;
  const vertex fill[kFillVertices] = {{0, 0, -0.5f, 0, 0}, {W, 0, -0.5f, r, 0},
                                      {W, H, -0.5f, r, r}, {0, 0, -0.5f, 0, 0},
                                      {W, H, -0.5f, r, r}, {0, H, -0.5f, 0, r}};
  v.insert(v.end(), fill, fill + kFillVertices);
  // The triangles in rows across the window, layer over layer.
  const int columns = std::max(1, static_cast<int>(kWidth / legs));
  const int rows = std::max(1, static_cast<int>(kHeight / legs));
  const float l = static_cast<float>(legs);
  for (uint64_t i = 0; i < triangles_; ++i) {
    uint64_t cell = i % static_cast<uint64_t>(columns * rows);
    float x = static_cast<float>(cell % columns) * l + 0.25f;
    float y = static_cast<float>(cell / columns) * l + 0.25f;
    v.push_back({x, y, 0.5f, 0, 0});
    v.push_back({x + l, y, 0.5f, 0, 0});
    v.push_back({x, y + l, 0.5f, 0, 0});
  }
  vertexCount_ = static_cast<int>(v.size());
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(vertex), v.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void referenceFrame::draw() const { drawPieces(true); }

void referenceFrame::drawFill() const { drawPieces(false); }

void referenceFrame::drawPieces(bool withTriangles) const {
  // Leaves the game's GL state as it found it.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_BLEND); // as the game draws its ground
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(vertex), nullptr);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(vertex),
                    reinterpret_cast<const void *>(3 * sizeof(float)));

  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, fillTexture_);
  glColor4f(1, 1, 1, 1);
  glDrawArrays(GL_TRIANGLES, 0, kFillVertices);
  glDisable(GL_TEXTURE_2D);

  if (withTriangles) {
    if (blended_) {
      glDisable(GL_DEPTH_TEST); // every fragment is drawn and blended
      glColor4f(1.0f, 0.6f, 0.1f, 0.3f);
    } else {
      glDisable(GL_BLEND);
      glColor4f(1.0f, 0.6f, 0.1f, 1.0f);
    }
    glDrawArrays(GL_TRIANGLES, kFillVertices, vertexCount_ - kFillVertices);
  }

  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}
