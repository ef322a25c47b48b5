// The browser's GL layer where it computes on the CPU alone: GL's primitive
// types assembled into triangles and lines (with flat shading's provoking
// vertices), the game's shaders rewritten for WebGL, the normal matrix, the
// key a batch is compared by, and display lists' limits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/web/webgl.h"

namespace {

using webgl::vertex;

// Vertex i sits at (i, 0, 0) with colour red = i and normal (0, 0, i).
std::vector<vertex> numbered(int n) {
  std::vector<vertex> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    vertex &x = v[static_cast<size_t>(i)];
    x = vertex{};
    x.pos[0] = x.lit[0] = static_cast<float>(i);
    x.colour[0] = static_cast<float>(i);
    x.colour[3] = 1;
    x.normal[2] = static_cast<float>(i);
  }
  return v;
}

struct assemblyCase {
  const char *name;
  GLenum mode;
  int vertices;
  webgl::shape kind;
  std::vector<int> order;     // input vertex of each output vertex
  std::vector<int> provoking; // per triangle or line
};

// Worked out from GL's definitions: strips keep one winding by turning every
// other triangle round, quad k of a strip is 2k, 2k+1, 2k+3, 2k+2 round its
// edge, a polygon is a fan whose flat colour is its first vertex's, and a
// loop closes with its last vertex back to its first. Vertices left over
// from an incomplete last primitive draw nothing.
const assemblyCase kCases[] = {
    {"triangles",
     GL_TRIANGLES,
     7,
     webgl::shape::triangles,
     {0, 1, 2, 3, 4, 5},
     {2, 5}},
    {"strip",
     GL_TRIANGLE_STRIP,
     5,
     webgl::shape::triangles,
     {0, 1, 2, 2, 1, 3, 2, 3, 4},
     {2, 3, 4}},
    {"fan",
     GL_TRIANGLE_FAN,
     5,
     webgl::shape::triangles,
     {0, 1, 2, 0, 2, 3, 0, 3, 4},
     {2, 3, 4}},
    {"quads",
     GL_QUADS,
     9,
     webgl::shape::triangles,
     {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
     {3, 3, 7, 7}},
    {"quad strip",
     GL_QUAD_STRIP,
     7,
     webgl::shape::triangles,
     {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4},
     {3, 3, 5, 5}},
    {"polygon",
     GL_POLYGON,
     5,
     webgl::shape::triangles,
     {0, 1, 2, 0, 2, 3, 0, 3, 4},
     {0, 0, 0}},
    {"lines", GL_LINES, 5, webgl::shape::lines, {0, 1, 2, 3}, {1, 3}},
    {"line strip", GL_LINE_STRIP, 3, webgl::shape::lines, {0, 1, 1, 2}, {1, 2}},
    {"line loop",
     GL_LINE_LOOP,
     3,
     webgl::shape::lines,
     {0, 1, 1, 2, 2, 0},
     {1, 2, 0}},
    {"too few for a quad", GL_QUADS, 3, webgl::shape::triangles, {}, {}},
};

TEST(Assembly, EachPrimitiveTypeGivesGLsTrianglesAndLines) {
  for (const assemblyCase &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<vertex> out;
    webgl::shape kind;
    ASSERT_TRUE(
        webgl::assemble(c.mode, numbered(c.vertices), false, &out, &kind));
    if (!c.order.empty())
      EXPECT_EQ(kind, c.kind);
    ASSERT_EQ(out.size(), c.order.size());
    for (size_t i = 0; i < out.size(); ++i) {
      // Smooth shading: every vertex keeps its own values.
      EXPECT_EQ(out[i].pos[0], c.order[i]) << "vertex " << i;
      EXPECT_EQ(out[i].colour[0], c.order[i]) << "vertex " << i;
    }
  }
}

TEST(Assembly, FlatShadingGivesEachGroupItsProvokingVertex) {
  for (const assemblyCase &c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<vertex> out;
    webgl::shape kind;
    ASSERT_TRUE(
        webgl::assemble(c.mode, numbered(c.vertices), true, &out, &kind));
    const size_t per = kind == webgl::shape::lines ? 2 : 3;
    ASSERT_EQ(out.size(), c.provoking.size() * per);
    for (size_t i = 0; i < out.size(); ++i) {
      const float p = static_cast<float>(c.provoking[i / per]);
      // Its place stays its own; its colour, normal and the point it is lit
      // from are the provoking vertex's.
      EXPECT_EQ(out[i].pos[0], c.order[i]) << "vertex " << i;
      EXPECT_EQ(out[i].colour[0], p) << "vertex " << i;
      EXPECT_EQ(out[i].normal[2], p) << "vertex " << i;
      EXPECT_EQ(out[i].lit[0], p) << "vertex " << i;
    }
  }
}

TEST(Assembly, QuadsAndPolygonsShareTheirCornersAndDrawTheSameTriangles) {
  for (const assemblyCase &c : kCases)
    for (bool flat : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flat ? ", flat" : ", smooth"));
      std::vector<vertex> v = numbered(c.vertices);
      std::vector<uint32_t> triangles;
      const bool shared = c.mode == GL_QUADS || c.mode == GL_POLYGON;
      ASSERT_EQ(webgl::assembleShared(c.mode, &v, flat, &triangles), shared);
      if (!shared) {
        EXPECT_EQ(v.size(), static_cast<size_t>(c.vertices)) << "unchanged";
        continue;
      }
      ASSERT_EQ(triangles.size(), c.order.size());
      for (size_t i = 0; i < triangles.size(); ++i) {
        ASSERT_LT(triangles[i], v.size());
        const vertex &x = v[triangles[i]];
        const float p = flat ? static_cast<float>(c.provoking[i / 3])
                             : static_cast<float>(c.order[i]);
        EXPECT_EQ(x.pos[0], c.order[i]) << "corner " << i;
        EXPECT_EQ(x.colour[0], p) << "corner " << i;
        EXPECT_EQ(x.normal[2], p) << "corner " << i;
        EXPECT_EQ(x.lit[0], p) << "corner " << i;
      }
    }
}

TEST(Assembly, PointsAreRefused) {
  std::vector<vertex> out;
  webgl::shape kind;
  EXPECT_FALSE(webgl::assemble(GL_POINTS, numbered(3), false, &out, &kind));
  EXPECT_TRUE(out.empty());
}

// The batch waiting to be drawn. Triangles 0 1 2 and 2 1 3 of numbered(4)
// share two vertices.
const uint32_t kTwoTriangles[6] = {0, 1, 2, 2, 1, 3};

// A batch holding one independent triangle of numbered(3), counted.
webgl::batch countedTriangle() {
  webgl::batch b;
  const std::vector<vertex> t = numbered(3);
  EXPECT_EQ(webgl::appendCorners(b, t.data(), t.size(), 3), 3u);
  EXPECT_TRUE(b.counting);
  return b;
}

TEST(Batch, SharedVerticesJoinOnceAndEarlierCornersGetTheirIndices) {
  webgl::batch b = countedTriangle();
  ASSERT_TRUE(webgl::appendIndexed(b, numbered(4), kTwoTriangles, 6));
  EXPECT_FALSE(b.counting);
  EXPECT_EQ(b.vertices.size(), 7u);
  EXPECT_EQ(b.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 5, 4, 6}));
  EXPECT_EQ(b.corners(), 9u);
  // Independent groups after that are indexed too.
  const std::vector<vertex> t = numbered(3);
  EXPECT_EQ(webgl::appendCorners(b, t.data(), t.size(), 3), 3u);
  EXPECT_EQ(b.corners(), 12u);
  EXPECT_EQ(b.indices.back(), 9);
}

TEST(Batch, FlatTrianglesTakeTheirLastCornersNormalColourAndPlace) {
  const std::vector<vertex> v = numbered(4);
  for (bool indexedBefore : {false, true}) {
    webgl::batch b;
    if (indexedBefore)
      ASSERT_TRUE(webgl::appendIndexed(b, numbered(3), kTwoTriangles, 3));
    const size_t before = b.vertices.size();
    EXPECT_EQ(webgl::appendFlat(b, v, kTwoTriangles, 6), 6u);
    ASSERT_EQ(b.vertices.size(), before + 6);
    EXPECT_EQ(b.counting, !indexedBefore);
    for (size_t k = 0; k < 6; ++k) {
      const vertex &got = b.vertices[before + k];
      const float own = static_cast<float>(kTwoTriangles[k]);
      const float last = static_cast<float>(kTwoTriangles[k / 3 * 3 + 2]);
      EXPECT_EQ(got.pos[0], own) << k;
      EXPECT_EQ(got.normal[2], last) << k;
      EXPECT_EQ(got.colour[0], last) << k;
      EXPECT_EQ(got.lit[0], last) << k;
      if (indexedBefore)
        EXPECT_EQ(b.indices[before + k], before + k);
    }
  }
}

TEST(Batch, AFullBatchTakesOnlyWholeGroupsThatFit) {
  webgl::batch b;
  b.vertices.resize(webgl::kMostVertices - 3);
  const std::vector<vertex> four = numbered(4), six = numbered(6);
  // Four shared vertices do not fit in three free places: nothing is taken.
  EXPECT_FALSE(webgl::appendIndexed(b, four, kTwoTriangles, 6));
  EXPECT_EQ(b.vertices.size(), webgl::kMostVertices - 3);
  EXPECT_TRUE(b.counting);
  // Room for one triangle of the two.
  EXPECT_EQ(webgl::appendFlat(b, four, kTwoTriangles, 6), 3u);
  EXPECT_EQ(b.vertices.size(), webgl::kMostVertices);
  EXPECT_EQ(webgl::appendCorners(b, six.data(), six.size(), 3), 0u);
  EXPECT_EQ(webgl::appendFlat(b, four, kTwoTriangles, 6), 0u);
}

TEST(ShaderRewrite, BuiltInsBecomeTheLayersOwnAndTheVersionLineGoes) {
  const std::string vertex = "#version 120\n"
                             "varying vec3 n;\n"
                             "void main() {\n"
                             "  n = gl_NormalMatrix * gl_Normal;\n"
                             "  gl_FrontColor = gl_Color;\n"
                             "  vec4 my_gl_Vertex2 = gl_Vertex;\n"
                             "  gl_Position = gl_ModelViewProjectionMatrix * "
                             "gl_Vertex;\n"
                             "}\n";
  const std::string out = webgl::rewriteShader(GL_VERTEX_SHADER, vertex);
  EXPECT_EQ(out.find("#version"), std::string::npos);
  EXPECT_NE(out.find("n = u_normalMatrix * a_normal;"), std::string::npos)
      << out;
  EXPECT_NE(out.find("v_colour = a_colour;"), std::string::npos) << out;
  // Only whole names change.
  EXPECT_NE(out.find("vec4 my_gl_Vertex2 = a_position;"), std::string::npos)
      << out;
  EXPECT_NE(out.find("gl_Position = u_mvp * a_position;"), std::string::npos)
      << out;
  // The game's second line is line 2 again, for the compiler's messages.
  EXPECT_NE(out.find("#line 2\nvarying vec3 n;"), std::string::npos) << out;

  const std::string fragment = "#version 120\n"
                               "void main() {\n"
                               "  vec4 lp = gl_LightSource[0].position;\n"
                               "  gl_FragColor = gl_Color * lp;\n"
                               "}\n";
  const std::string f = webgl::rewriteShader(GL_FRAGMENT_SHADER, fragment);
  // In a fragment shader the colour is the one the vertex shader passed on.
  EXPECT_NE(f.find("vec4 lp = u_lightPosition;"), std::string::npos) << f;
  EXPECT_NE(f.find("gl_FragColor = v_colour * lp;"), std::string::npos) << f;
  EXPECT_NE(f.find("precision"), std::string::npos) << f;
}

TEST(Matrices, TheNormalMatrixUndoesAScaleAndKeepsARotation) {
  webgl::mat4 scale = webgl::mat4::identity();
  scale.m[0] = 2;
  scale.m[5] = 4;
  scale.m[10] = 8;
  float n[9];
  scale.normalMatrix(n);
  const float wantScale[9] = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f};
  for (int i = 0; i < 9; ++i)
    EXPECT_FLOAT_EQ(n[i], wantScale[i]) << i;

  // 90 degrees about z: x goes to y; a rotation is its own normal matrix.
  webgl::mat4 turn{};
  turn.m[1] = 1;
  turn.m[4] = -1;
  turn.m[10] = turn.m[15] = 1;
  turn.normalMatrix(n);
  const float wantTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(n[i], wantTurn[i], 1e-6) << i;

  // Products apply right to left, as glMultMatrix composes: the scale first.
  const float p[3] = {1, 1, 1};
  float out[3];
  (turn * scale).transformPoint(p, out);
  EXPECT_FLOAT_EQ(out[0], -4);
  EXPECT_FLOAT_EQ(out[1], 2);
  EXPECT_FLOAT_EQ(out[2], 8);
}

} // namespace

// The batch key and display lists, on the layer's state alone: none of
// these calls reaches WebGL, which Node.js does not have.
namespace {

// Leaves the modelview matrix, lighting and material as a test found them.
struct keyFixture : ::testing::Test {
  void SetUp() override {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  void TearDown() override {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  }
};

TEST_F(keyFixture, MatrixIdsChangeWithTheValueAndComeBackWhenPopped) {
  const webgl::drawKey before = webgl::currentKey(true);
  // Eye-space geometry is drawn with the identity whatever the modelview.
  EXPECT_EQ(webgl::currentKey(false).modelview, 0u);

  glTranslatef(0, 0, 0); // no change of value: no new id
  EXPECT_EQ(webgl::currentKey(true), before);

  glPushMatrix();
  EXPECT_EQ(webgl::currentKey(true), before);
  glTranslatef(1, 2, 3);
  const webgl::drawKey moved = webgl::currentKey(true);
  EXPECT_NE(moved.modelview, before.modelview);
  EXPECT_EQ(moved.projection, before.projection);
  glPopMatrix();
  EXPECT_EQ(webgl::currentKey(true), before);

  // The same value reached another way gets a new id: only then are the
  // values compared, and they say the drawing is the same.
  glPushMatrix();
  glTranslatef(1, 0, 0);
  glTranslatef(-1, 0, 0);
  const webgl::drawKey back = webgl::currentKey(true);
  EXPECT_NE(back.modelview, before.modelview);
  webgl::drawState now = webgl::currentDrawState(true);
  glPopMatrix();
  EXPECT_TRUE(now.sameAs(webgl::currentDrawState(true)));
  glPushMatrix();
  glTranslatef(0, 1, 0);
  EXPECT_FALSE(webgl::currentDrawState(true).sameAs(now));
  glPopMatrix();
}

TEST_F(keyFixture, TheNormalMatrixFollowsTheModelview) {
  glPushMatrix();
  glScalef(2, 4, 8);
  const float *n = webgl::modelviewNormalMatrix();
  EXPECT_FLOAT_EQ(n[0], 0.5f);
  EXPECT_FLOAT_EQ(n[4], 0.25f);
  EXPECT_FLOAT_EQ(n[8], 0.125f);
  glPopMatrix();
  n = webgl::modelviewNormalMatrix();
  EXPECT_FLOAT_EQ(n[0], 1);
  EXPECT_FLOAT_EQ(n[4], 1);
  EXPECT_FLOAT_EQ(n[8], 1);
}

TEST_F(keyFixture, LightingIdsChangeOnlyWithTheLightingsValues) {
  // Unlit, the material does not matter: GL's defaults stand for it.
  const GLfloat red[4] = {1, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
  EXPECT_EQ(webgl::currentKey(false).lights, 0u);

  glEnable(GL_LIGHTING);
  const webgl::drawKey lit = webgl::currentKey(false);
  EXPECT_NE(lit.lights, 0u);
  EXPECT_TRUE(lit.bits & webgl::drawKey::lighting);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, red); // the same value again
  EXPECT_EQ(webgl::currentKey(false), lit);
  const GLfloat green[4] = {0, 1, 0, 1};
  glMaterialfv(GL_FRONT, GL_DIFFUSE, green);
  EXPECT_NE(webgl::currentKey(false).lights, lit.lights);
  // The back material lights nothing without two-sided lighting.
  const webgl::drawKey front = webgl::currentKey(false);
  glMaterialfv(GL_BACK, GL_DIFFUSE, red);
  EXPECT_EQ(webgl::currentKey(false), front);
}

// The x of the modelview's translation.
float translationX() {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  return m[12];
}

TEST_F(keyFixture, ListsCallingListsStopAtGLsDepthOf64) {
  // A list that moves one step and calls itself: without a limit it would
  // never end.
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glTranslatef(1, 0, 0);
  glCallList(list);
  glEndList();
  EXPECT_EQ(translationX(), 0) << "compiling runs nothing";
  glLoadIdentity();
  glCallList(list);
  EXPECT_EQ(translationX(), 64);
  glDeleteLists(list, 1);
  EXPECT_EQ(glIsList(list), GL_FALSE);
}

TEST_F(keyFixture, CompileAndExecuteIsRefusedAndItsCallsRunAtOnce) {
  const GLuint list = glGenLists(1);
  glLoadIdentity();
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  EXPECT_FALSE(webgl::compilingList());
  glTranslatef(1, 0, 0);
  glEndList();
  EXPECT_EQ(translationX(), 1);
  EXPECT_EQ(glIsList(list), GL_FALSE);
}

int playedArguments = -1;
void playCounted(const float *) { ++playedArguments; }

TEST_F(keyFixture, ARecordLongerThanARecordHoldsIsRefused) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  float args[17] = {};
  // Refused: the caller runs it at once instead.
  EXPECT_FALSE(webgl::record(playCounted, args, 17));
  EXPECT_FALSE(webgl::record(playCounted, args, -1));
  EXPECT_TRUE(webgl::record(playCounted, args, 16));
  glEndList();
  playedArguments = 0;
  glCallList(list);
  EXPECT_EQ(playedArguments, 1) << "only the record that fits is played";
  glDeleteLists(list, 1);
}

} // namespace

// A display list leaves out a value call that sets what the list has set
// already; a call in between that sets the same value under an overlapping
// key (both faces against the front, ambient and diffuse against diffuse)
// must keep the later call in.
namespace {

struct overlapCase {
  const char *name;
  GLenum face, pname; // the call between two equal front calls
  GLenum value;       // what the front calls set
};

const overlapCase kOverlaps[] = {
    {"both faces over the front", GL_FRONT_AND_BACK, GL_DIFFUSE, GL_DIFFUSE},
    {"ambient and diffuse over diffuse", GL_FRONT, GL_AMBIENT_AND_DIFFUSE,
     GL_DIFFUSE},
    {"both over both", GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE},
    {"both faces' specular over the front's", GL_FRONT_AND_BACK, GL_SPECULAR,
     GL_SPECULAR},
};

TEST_F(keyFixture, AListKeepsAValueCallThatAnOverlappingCallUndid) {
  const GLfloat red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  const webgl::materialState defaults;
  for (const overlapCase &c : kOverlaps) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glMaterialfv(GL_FRONT, c.value, red);
    glMaterialfv(c.face, c.pname, green);
    glMaterialfv(GL_FRONT, c.value, red);
    glEndList();
    glCallList(list);
    glEnable(GL_LIGHTING);
    const webgl::materialState m = webgl::currentDrawState(false).material;
    glDisable(GL_LIGHTING);
    const float *got = c.value == GL_SPECULAR ? m.specular : m.diffuse;
    EXPECT_EQ(got[0], 1) << c.name;
    EXPECT_EQ(got[1], 0) << c.name;
    glDeleteLists(list, 1);
    glMaterialfv(GL_FRONT, GL_AMBIENT, defaults.ambient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, defaults.specular);
  }
}

} // namespace
