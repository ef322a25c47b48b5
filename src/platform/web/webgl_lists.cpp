// Display lists. A list is the state calls made while it was compiled, in
// order, with its geometry between them. The geometry is assembled into
// triangles and lines once, in both shadings (the shade model in force when
// the list is called decides), and uploaded into a buffer on first use.
// Consecutive primitives with no state call between them are one draw.
#define GL_GLEXT_PROTOTYPES
#include "platform/web/webgl.h"

#include <GL/glext.h>

#include <cstring>
#include <map>

namespace webgl {

namespace {

const int kMaxArgs = 18;

struct listCall {
  recordedCall call = nullptr; // nullptr: draw segment `segment`
  float args[kMaxArgs] = {};
  int segment = -1;
};

struct segment {
  shape kind;
  int first, count;
};

struct displayList {
  std::vector<listCall> calls;
  std::vector<segment> segments;
  std::vector<vertex> smooth, flat;
  GLuint smoothBuffer = 0, flatBuffer = 0;
};

struct listStore {
  std::map<GLuint, displayList> lists;
  GLuint nextName = 1;
  GLuint compiling = 0;
  GLenum compileMode = GL_COMPILE;
  displayList building;
  // What keyed value calls have set in the list being built, by call and key.
  std::map<std::pair<recordedCall, std::pair<float, float>>,
           std::vector<float>>
      keyed;
  float savedNormal[3], savedTex[2], savedColour[4];
  std::vector<vertex> smooth, flat;
};

listStore &L() {
  static listStore s;
  return s;
}

void playAttributes(const float *a) {
  setCurrentAttributes(a, a + 3, a + 5);
}

void drawSegment(displayList &list, const segment &seg) {
  bool flat = flatShading();
  GLuint &buffer = flat ? list.flatBuffer : list.smoothBuffer;
  if (buffer == 0)
    buffer = makeBuffer(flat ? list.flat : list.smooth);
  drawBuffer(buffer, seg.kind, seg.first, seg.count);
}

void releaseBuffers(displayList &list) {
  for (GLuint buffer : {list.smoothBuffer, list.flatBuffer})
    if (buffer != 0)
      glDeleteBuffers(1, &buffer);
}

void callList(GLuint name) {
  auto found = L().lists.find(name);
  if (found == L().lists.end())
    return;
  displayList &list = found->second;
  for (const listCall &c : list.calls) {
    if (c.call != nullptr)
      c.call(c.args);
    else
      drawSegment(list, list.segments[static_cast<size_t>(c.segment)]);
  }
}

void playCallList(const float *a) { callList(static_cast<GLuint>(a[0])); }

} // namespace

bool compilingList() { return L().compiling != 0; }

bool record(recordedCall call, const float *args, int count,
            bool setsKeyedValue) {
  listStore &s = L();
  if (s.compiling == 0 || insidePrimitive())
    return false;
  const bool runNow = s.compileMode == GL_COMPILE_AND_EXECUTE;
  if (setsKeyedValue && count >= 2) {
    auto key = std::make_pair(call, std::make_pair(args[0], args[1]));
    std::vector<float> value(args + 2, args + count);
    auto found = s.keyed.find(key);
    if (found != s.keyed.end() && found->second == value)
      return !runNow;
    s.keyed[key] = value;
  }
  listCall c;
  c.call = call;
  std::memcpy(c.args, args, static_cast<size_t>(count) * sizeof(float));
  s.building.calls.push_back(c);
  return !runNow;
}

void recordGeometry(GLenum mode, const std::vector<vertex> &primitive) {
  listStore &s = L();
  shape kind;
  if (!assemble(mode, primitive, false, &s.smooth, &kind) ||
      !assemble(mode, primitive, true, &s.flat, &kind) || s.smooth.empty())
    return;
  displayList &list = s.building;
  const int first = static_cast<int>(list.smooth.size());
  const int count = static_cast<int>(s.smooth.size());
  list.smooth.insert(list.smooth.end(), s.smooth.begin(), s.smooth.end());
  list.flat.insert(list.flat.end(), s.flat.begin(), s.flat.end());
  // Geometry right after geometry of the same kind joins its draw.
  if (!list.calls.empty() && list.calls.back().call == nullptr) {
    segment &last = list.segments[static_cast<size_t>(list.calls.back().segment)];
    if (last.kind == kind) {
      last.count += count;
      return;
    }
  }
  list.segments.push_back({kind, first, count});
  listCall c;
  c.segment = static_cast<int>(list.segments.size() - 1);
  list.calls.push_back(c);
  if (s.compileMode == GL_COMPILE_AND_EXECUTE)
    submit(kind, s.smooth);
}

} // namespace webgl

using namespace webgl;

extern "C" {

GLuint glGenLists(GLsizei range) {
  if (range <= 0)
    return 0;
  // Names are never handed out twice, so a name the game keeps stays its.
  GLuint first = L().nextName;
  L().nextName += static_cast<GLuint>(range);
  return first;
}

GLboolean glIsList(GLuint name) {
  return L().lists.count(name) != 0 ? GL_TRUE : GL_FALSE;
}

void glDeleteLists(GLuint first, GLsizei range) {
  for (GLsizei i = 0; i < range; ++i) {
    auto found = L().lists.find(first + static_cast<GLuint>(i));
    if (found == L().lists.end())
      continue;
    releaseBuffers(found->second);
    L().lists.erase(found);
  }
}

void glNewList(GLuint name, GLenum mode) {
  listStore &s = L();
  // Nesting is an error in GL, and so is the name 0.
  if (s.compiling != 0 || name == 0)
    return;
  s.compiling = name;
  s.compileMode = mode;
  s.building = displayList();
  s.keyed.clear();
  currentAttributes(s.savedNormal, s.savedTex, s.savedColour);
  if (name >= s.nextName)
    s.nextName = name + 1;
}

void glEndList() {
  listStore &s = L();
  if (s.compiling == 0)
    return;
  // The list leaves the current normal, texture coordinate and colour its
  // calls set; compiling alone must leave them as they were.
  float a[9];
  currentAttributes(a, a + 3, a + 5);
  listCall c;
  c.call = playAttributes;
  std::memcpy(c.args, a, sizeof a);
  s.building.calls.push_back(c);
  if (s.compileMode == GL_COMPILE)
    setCurrentAttributes(s.savedNormal, s.savedTex, s.savedColour);
  releaseBuffers(s.lists[s.compiling]);
  s.lists[s.compiling] = std::move(s.building);
  s.building = displayList();
  s.compiling = 0;
}

void glCallList(GLuint name) {
  const float arg = static_cast<float>(name);
  if (record(playCallList, &arg, 1))
    return;
  callList(name);
}

} // extern "C"
