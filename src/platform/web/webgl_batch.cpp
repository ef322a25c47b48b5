// The batch of vertices waiting to be drawn together, filled on the CPU
// alone: independent groups, shared vertices by index, and flat-shaded
// triangles by index.
#include "platform/web/webgl.h"

#include <cstring>

namespace webgl {

// Back to counting: until a group that shares vertices joins, the vertices are drawn in order and
// need no indices.
void batch::clear() {
  vertices.clear();
  indices.clear();
  counting = true;
}

size_t batch::corners() const {
  // While counting, each vertex is one corner; after that, each index is.
  return counting ? vertices.size() : indices.size();
}

namespace {

// Gives every corner so far its index, once a group that shares vertices
// joins.
void stopCounting(batch &b) {
  // Runs once per batch; later plain groups push their own indices.
  if (!b.counting)
    return;
  b.counting = false;
  // The vertices added so far get indices 0, 1, 2… so they still draw in order beside indexed
  // ones.
  b.indices.resize(b.vertices.size());
  for (size_t i = 0; i < b.indices.size(); ++i)
    b.indices[i] = static_cast<uint16_t>(i);
}

} // namespace

size_t appendCorners(batch &b, const vertex *geometry, size_t count,
                     size_t per) {
  // Room is rounded down to whole groups, so a group is never split: with 10 vertices free and per
  // = 3, room is 9; count 7 then gives n = 6.
  const size_t room = (kMostVertices - b.vertices.size()) / per * per;
  const size_t n = std::min(room, count / per * per);
  const size_t at = b.vertices.size();
  b.vertices.insert(b.vertices.end(), geometry, geometry + n);
  if (!b.counting)
    for (size_t k = 0; k < n; ++k)
      b.indices.push_back(static_cast<uint16_t>(at + k));
  return n;
}

bool appendIndexed(batch &b, const std::vector<vertex> &vertices,
                   const uint32_t *indices, size_t count) {
  // All or nothing: shared vertices cannot be split across batches.
  if (b.vertices.size() + vertices.size() > kMostVertices)
    return false;
  stopCounting(b);
  const size_t base = b.vertices.size();
  b.vertices.insert(b.vertices.end(), vertices.begin(), vertices.end());
  const size_t at = b.indices.size();
  b.indices.resize(at + count);
  for (size_t i = 0; i < count; ++i)
    b.indices[at + i] = static_cast<uint16_t>(base + indices[i]);
  return true;
}

size_t appendFlat(batch &b, const std::vector<vertex> &vertices,
                  const uint32_t *indices, size_t count) {
  const size_t n =
      std::min((kMostVertices - b.vertices.size()) / 3 * 3, count / 3 * 3);
  for (size_t t = 0; t < n; t += 3) {
    // Each triangle is copied out corner by corner, all three taking the third corner's normal and
    // colour; `lit` takes its position.
    const vertex &last = vertices[indices[t + 2]];
    for (size_t k = 0; k < 3; ++k) {
      if (!b.counting)
        b.indices.push_back(static_cast<uint16_t>(b.vertices.size()));
      vertex &v = b.vertices.emplace_back(vertices[indices[t + k]]);
      std::memcpy(v.normal, last.normal, sizeof v.normal);
      std::memcpy(v.colour, last.colour, sizeof v.colour);
      std::memcpy(v.lit, last.pos, sizeof v.lit);
    }
  }
  return n;
}

} // namespace webgl
