// Display lists. A list is the state calls made while it was compiled, in
// order, with its geometry between them. The geometry is assembled into
// triangles and lines once, in both shadings (the shade model in force when
// the list is called decides), and uploaded into a buffer on first use. The
// geometry stays kept beside its buffer: a lost context takes the buffer,
// and the list uploads it again. Consecutive primitives with no state call
// between them are one draw.
#include "platform/web/webgl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace webgl {

namespace {

// The most arguments a recorded call takes: a matrix.
const int kMaxArgs = 16;
// GL's least depth of lists calling lists.
const int kMostNesting = 64;

struct listCall {
  recordedCall call = nullptr; // nullptr: draw segment `segment`
  float args[kMaxArgs] = {};
  int segment = -1;
};

struct segment {
  shape kind;
  int first, count;
  bool ownMaterial; // every front material value set by the list before it
};

struct displayList {
  std::vector<listCall> calls;
  std::vector<segment> segments;
  // Uploaded into a buffer on first use, and kept for a lost context.
  std::vector<vertex> smooth, flat;
  std::vector<vertexMaterial> materials; // one per vertex, when ownMaterial
  bool ownMaterial = false;
  GLuint smoothBuffer = 0, flatBuffer = 0, materialBuffer = 0;
};

// The front material values a list has set so far while it is compiled.
struct listMaterial {
  vertexMaterial values{};
  bool ambient = false, diffuse = false, specular = false, shininess = false;
  bool complete() const { return ambient && diffuse && specular && shininess; }
};

struct listStore {
  std::map<GLuint, displayList> lists;
  GLuint nextName = 1;
  GLuint compiling = 0;
  int depth = 0; // of lists calling lists while they are played
  displayList building;
  // What keyed value calls have set in the list being built, by call and key.
  std::map<std::pair<recordedCall, std::pair<float, float>>, std::vector<float>>
      keyed;
  float savedNormal[3], savedTex[2], savedColour[4];
  listMaterial material;
  recordedCall materialCall = nullptr;
  std::vector<vertex> smooth, flat;
};

listStore &L() {
  static listStore s;
  return s;
}

void playAttributes(const float *a) { setCurrentAttributes(a, a + 3, a + 5); }

// What one half of a keyed call's key names, as bits: a face (GL_FRONT and
// GL_BACK one each, GL_FRONT_AND_BACK both) or a material value
// (GL_AMBIENT_AND_DIFFUSE both of GL_AMBIENT's and GL_DIFFUSE's). Other
// keys name only themselves: 0.
unsigned keyBits(float half) {
  switch (static_cast<GLenum>(half)) {
  case GL_FRONT:
  case GL_AMBIENT:
    return 1;
  case GL_BACK:
  case GL_DIFFUSE:
    return 2;
  case GL_FRONT_AND_BACK:
  case GL_AMBIENT_AND_DIFFUSE:
    return 3;
  default:
    return 0;
  }
}
bool sameOrShared(float a, float b) {
  return a == b || (keyBits(a) & keyBits(b)) != 0;
}
// Whether calls keyed `a` and `b` set some value in common.
bool overlapping(std::pair<float, float> a, std::pair<float, float> b) {
  return sameOrShared(a.first, b.first) && sameOrShared(a.second, b.second);
}

// Uploads `values` into a new buffer.
template <typename T> GLuint upload(const std::vector<T> &values) {
  return makeBuffer(values.data(), values.size() * sizeof(T));
}

void drawSegment(displayList &list, const segment &seg) {
  bool flat = flatShading();
  GLuint &buffer = flat ? list.flatBuffer : list.smoothBuffer;
  if (buffer == 0)
    buffer = upload(flat ? list.flat : list.smooth);
  if (list.ownMaterial && list.materialBuffer == 0)
    list.materialBuffer = upload(list.materials);
  drawBuffer(buffer, seg.kind, seg.first, seg.count,
             list.ownMaterial ? list.materialBuffer : 0);
}

// A list whose lit geometry all comes after it has set every front material
// value carries its materials in its vertices: its material calls then
// need not split its geometry. They are replaced by one call at its end,
// which leaves the material the list's last calls set, and geometry that
// only material calls separated is drawn at once.
void carryMaterials(displayList &list, const listMaterial &last,
                    recordedCall materialCall) {
  bool own = !list.segments.empty() && materialCall != nullptr;
  for (const segment &seg : list.segments)
    own = own && seg.ownMaterial;
  if (!own) {
    // No segment is drawn with them.
    std::vector<vertexMaterial>().swap(list.materials);
    return;
  }
  std::vector<listCall> calls;
  for (const listCall &c : list.calls) {
    if (c.call == materialCall)
      continue;
    if (c.call == nullptr && !calls.empty() && calls.back().call == nullptr) {
      segment &prev = list.segments[static_cast<size_t>(calls.back().segment)];
      const segment &next = list.segments[static_cast<size_t>(c.segment)];
      if (prev.kind == next.kind && prev.first + prev.count == next.first) {
        prev.count += next.count;
        continue;
      }
    }
    calls.push_back(c);
  }
  const vertexMaterial &m = last.values;
  const float shininess = m.shininess;
  const struct {
    GLenum name;
    const float *v;
  } values[] = {{GL_AMBIENT, m.ambient},
                {GL_DIFFUSE, m.diffuse},
                {GL_SPECULAR, m.specular},
                {GL_SHININESS, &shininess}};
  for (const auto &value : values) {
    listCall c;
    c.call = materialCall;
    c.args[0] = GL_FRONT;
    c.args[1] = static_cast<float>(value.name);
    const int n = value.name == GL_SHININESS ? 1 : 4;
    float full[4] = {value.v[0], n > 1 ? value.v[1] : 0, n > 1 ? value.v[2] : 0,
                     n > 1 ? 1.0f : 0};
    // Lighting takes its alpha from the diffuse material alone: ambient and
    // specular get 1.
    if (value.name == GL_DIFFUSE)
      full[3] = m.diffuse[3];
    std::memcpy(c.args + 2, full, static_cast<size_t>(n) * sizeof(float));
    calls.push_back(c);
  }
  list.calls = std::move(calls);
  list.ownMaterial = true;
}

void releaseBuffers(displayList &list) {
  for (GLuint buffer :
       {list.smoothBuffer, list.flatBuffer, list.materialBuffer})
    deleteBuffer(buffer);
}

void callList(GLuint name) {
  listStore &s = L();
  auto found = s.lists.find(name);
  // Lists calling lists deeper than GL's nesting limit are not called, as
  // in GL; a list calling itself ends there too.
  if (found == s.lists.end() || s.depth >= kMostNesting)
    return;
  ++s.depth;
  displayList &list = found->second;
  for (const listCall &c : list.calls) {
    if (c.call != nullptr)
      c.call(c.args);
    else
      drawSegment(list, list.segments[static_cast<size_t>(c.segment)]);
  }
  --s.depth;
}

void playCallList(const float *a) { callList(static_cast<GLuint>(a[0])); }

} // namespace

bool compilingList() { return L().compiling != 0; }

void forgetListBuffers() {
  for (auto &[name, list] : L().lists)
    for (GLuint *buffer :
         {&list.smoothBuffer, &list.flatBuffer, &list.materialBuffer}) {
      gpu::forget(gpu::table::buffers, *buffer);
      *buffer = 0;
    }
}

bool record(recordedCall call, const float *args, int count,
            bool setsKeyedValue) {
  listStore &s = L();
  if (s.compiling == 0 || insidePrimitive())
    return false;
  if (count < 0 || count > kMaxArgs) {
    std::fprintf(stderr,
                 "ERROR: display list %u: a call of %d arguments cannot be "
                 "recorded (at most %d): it runs at once\n",
                 s.compiling, count, kMaxArgs);
    return false;
  }
  if (setsKeyedValue && count >= 2) {
    auto key = std::make_pair(call, std::make_pair(args[0], args[1]));
    std::vector<float> value(args + 2, args + count);
    auto found = s.keyed.find(key);
    if (found != s.keyed.end() && found->second == value)
      return true;
    // This call changes what calls keyed otherwise but overlapping it set
    // (GL_FRONT_AND_BACK over GL_FRONT, GL_AMBIENT_AND_DIFFUSE over
    // GL_DIFFUSE): what they set is no longer known to stand.
    for (auto it = s.keyed.begin(); it != s.keyed.end();)
      if (it->first.first == call && it->first.second != key.second &&
          overlapping(it->first.second, key.second))
        it = s.keyed.erase(it);
      else
        ++it;
    s.keyed[key] = value;
  }
  listCall c;
  c.call = call;
  std::memcpy(c.args, args, static_cast<size_t>(count) * sizeof(float));
  s.building.calls.push_back(c);
  return true;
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
  const bool own = s.material.complete();
  // Materials serve only a list whose every segment has its own (see
  // carryMaterials); once one has not, none is kept.
  const bool allOwn =
      own && std::all_of(list.segments.begin(), list.segments.end(),
                         [](const segment &g) { return g.ownMaterial; });
  if (allOwn)
    list.materials.insert(list.materials.end(), s.smooth.size(),
                          s.material.values);
  else
    std::vector<vertexMaterial>().swap(list.materials);
  // Geometry right after geometry of the same kind joins its draw.
  if (!list.calls.empty() && list.calls.back().call == nullptr) {
    segment &last =
        list.segments[static_cast<size_t>(list.calls.back().segment)];
    if (last.kind == kind && last.ownMaterial == own) {
      last.count += count;
      return;
    }
  }
  list.segments.push_back({kind, first, count, own});
  listCall c;
  c.segment = static_cast<int>(list.segments.size() - 1);
  list.calls.push_back(c);
}

bool recordMaterial(recordedCall call, const float *args, int count) {
  listStore &s = L();
  if (s.compiling != 0 && !insidePrimitive()) {
    s.materialCall = call;
    const GLenum face = static_cast<GLenum>(args[0]);
    const GLenum name = static_cast<GLenum>(args[1]);
    const float *v = args + 2;
    listMaterial &m = s.material;
    // Lighting uses the front material alone.
    if (face != GL_BACK) {
      if (name == GL_AMBIENT || name == GL_AMBIENT_AND_DIFFUSE) {
        std::memcpy(m.values.ambient, v, sizeof m.values.ambient);
        m.ambient = true;
      }
      if (name == GL_DIFFUSE || name == GL_AMBIENT_AND_DIFFUSE) {
        std::memcpy(m.values.diffuse, v, sizeof m.values.diffuse);
        m.diffuse = true;
      }
      if (name == GL_SPECULAR) {
        std::memcpy(m.values.specular, v, sizeof m.values.specular);
        m.specular = true;
      }
      if (name == GL_SHININESS) {
        m.values.shininess = v[0];
        m.shininess = true;
      }
    }
  }
  return record(call, args, count, true);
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
  // Recording and drawing at once is not done here; the calls are then only
  // run, and no list is made.
  if (mode != GL_COMPILE) {
    std::fprintf(stderr,
                 "ERROR: glNewList(%u): only GL_COMPILE is supported; the "
                 "list's calls run without being recorded\n",
                 name);
    return;
  }
  s.compiling = name;
  s.building = displayList();
  s.keyed.clear();
  s.material = listMaterial();
  s.materialCall = nullptr;
  currentAttributes(s.savedNormal, s.savedTex, s.savedColour);
  if (name >= s.nextName)
    s.nextName = name + 1;
}

void glEndList() {
  listStore &s = L();
  if (s.compiling == 0)
    return;
  carryMaterials(s.building, s.material, s.materialCall);
  // The list leaves the current normal, texture coordinate and colour its
  // calls set; compiling alone must leave them as they were.
  float a[9];
  currentAttributes(a, a + 3, a + 5);
  listCall c;
  c.call = playAttributes;
  std::memcpy(c.args, a, sizeof a);
  s.building.calls.push_back(c);
  setCurrentAttributes(s.savedNormal, s.savedTex, s.savedColour);
  releaseBuffers(s.lists[s.compiling]);
  s.lists[s.compiling] = std::move(s.building);
  s.building = displayList();
  s.compiling = 0;
}

void glCallList(GLuint name) {
  const float arg = static_cast<float>(name);
  if (record(playCallList, &arg, 1)) {
    // The called list may set anything: what this list has set is unknown
    // from here on.
    L().keyed.clear();
    L().material = listMaterial();
    return;
  }
  callList(name);
}

} // extern "C"
