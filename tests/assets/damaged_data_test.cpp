// Damaged copies of the game's generated data through every reader: each copy
// is refused with a message naming the file, or loads with the counts and
// structure of the intact file; never silently different geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/animmodel.h"
#include "assets/md5anim.h"
#include "assets/md5mesh.h"
#include "assets/objmodel.h"
#include "assets/texture.h"
#include "support/console.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// What one load gave: its counts, indices and names (`shape`) apart from its
// numbers (`values`), which damage in a number may change without harm.
struct loaded {
  bool ok = false;
  std::string shape, values;
  std::string err; // the error stream during the load
};

template <class T> void put(std::string &s, const T *data, size_t count) {
  s.append(reinterpret_cast<const char *>(data), sizeof(T) * count);
}
template <class T> void put(std::string &s, const T &value) {
  put(s, &value, 1);
}

loaded readBmpFile(const std::string &path) {
  loaded r;
  std::ostream quiet(nullptr);
  bmpImage image;
  r.ok = readBmp(path.c_str(), &image, quiet) == bmpLoaded;
  if (r.ok) {
    put(r.shape, image.width);
    put(r.shape, image.height);
    put(r.values, image.pixels, size_t(image.width) * image.height * 3);
  }
  std::free(image.pixels);
  return r;
}

loaded readObj(const std::string &path) {
  loaded r;
  objMesh mesh{};
  ConsoleCapture console;
  r.ok = loadObjFile(path.c_str(), &mesh) == 1;
  console.stop();
  r.err = console.err();
  if (!r.ok)
    return r;
  for (int32_t n : {mesh.numVertices, mesh.numTexCoords, mesh.numNormals,
                    mesh.numFaces, mesh.hasTexCoords, mesh.hasNormals})
    put(r.shape, n);
  for (int i = 0; i < mesh.numFaces; ++i) {
    const objFace &f = mesh.faces[i];
    put(r.shape, f.type);
    put(r.shape, f.numElems);
    r.shape += f.material;
    put(r.shape, f.vertIndices, size_t(f.numElems));
    if (mesh.hasTexCoords)
      put(r.shape, f.texIndices, size_t(f.numElems));
    if (mesh.hasNormals)
      put(r.shape, f.normIndices, size_t(f.numElems));
  }
  put(r.values, mesh.vertices, size_t(mesh.numVertices) * 4);
  put(r.values, mesh.texCoords, size_t(mesh.numTexCoords) * 3);
  put(r.values, mesh.normals, size_t(mesh.numNormals) * 3);
  objRelease(&mesh);
  return r;
}

void putJoints(loaded &r, const md5Joint *joints, int count) {
  for (int i = 0; i < count; ++i) {
    r.shape += joints[i].name;
    put(r.shape, joints[i].parent);
    put(r.values, joints[i].pos, 3);
    put(r.values, joints[i].orient, 4);
  }
}

loaded readMd5Mesh(const std::string &path) {
  loaded r;
  animModel model;
  ConsoleCapture console;
  r.ok = loadMeshFile(path.c_str(), &model) == 1;
  console.stop();
  r.err = console.err();
  if (!r.ok)
    return r;
  putJoints(r, model.baseSkeleton, model.numJoints);
  for (int m = 0; m < model.numMeshes; ++m) {
    const md5Mesh &mesh = model.meshes[m];
    r.shape += mesh.shader;
    for (int32_t n : {mesh.numVerts, mesh.numTris, mesh.numWeights})
      put(r.shape, n);
    for (int i = 0; i < mesh.numVerts; ++i) {
      put(r.shape, mesh.verts[i].startWeight);
      put(r.shape, mesh.verts[i].countWeight);
      put(r.values, mesh.verts[i].s);
      put(r.values, mesh.verts[i].t);
    }
    put(r.shape, mesh.tris, size_t(mesh.numTris));
    for (int i = 0; i < mesh.numWeights; ++i) {
      put(r.shape, mesh.weights[i].joint);
      put(r.values, mesh.weights[i].bias);
      put(r.values, mesh.weights[i].pos, 3);
    }
  }
  return r;
}

loaded readMd5Anim(const std::string &path) {
  loaded r;
  md5Anim anim;
  ConsoleCapture console;
  r.ok = loadAnimFile(path.c_str(), &anim) == 1;
  console.stop();
  r.err = console.err();
  if (!r.ok)
    return r;
  for (int32_t n : {anim.numFrames, anim.numJoints, anim.frameRate})
    put(r.shape, n);
  for (int f = 0; f < anim.numFrames; ++f) {
    putJoints(r, anim.frameSkeletons[f], anim.numJoints);
    put(r.values, anim.bounds[f]);
  }
  releaseAnim(&anim);
  return r;
}

struct damage {
  const char *what;
  bool removesData; // which no reader may miss
  std::function<std::string(std::string)> apply;
};

// 16 bytes from a fixed pseudo-random sequence, centred `num`/`den` of the
// way into the file: in the middle, and in the quarters on either side so
// that other kinds of line are hit too.
std::string overwrite(std::string bytes, size_t num, size_t den) {
  uint32_t x = 12345;
  size_t at = bytes.size() * num / den - 8;
  for (size_t i = 0; i < 16; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[at + i] = static_cast<char>(x >> 16);
  }
  return bytes;
}

const damage damages[] = {
    {"missing", true, nullptr},
    {"empty", true, [](std::string) { return std::string(); }},
    {"cut in half", true,
     [](std::string b) { return b.substr(0, b.size() / 2); }},
    {"overwritten in the middle", false,
     [](std::string b) { return overwrite(b, 1, 2); }},
    {"overwritten a quarter in", false,
     [](std::string b) { return overwrite(b, 1, 4); }},
    {"overwritten three quarters in", false,
     [](std::string b) { return overwrite(b, 3, 4); }},
};

struct reader {
  const char *folder, *extension;
  std::function<loaded(const std::string &)> load;
};

std::vector<fs::path> generated(const reader &r) {
  std::vector<fs::path> files;
  fs::path dir = fs::path(ATOLL_DATA_DIR) / r.folder;
  for (const auto &entry : fs::directory_iterator(dir))
    if (entry.path().extension() == r.extension)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DamagedData, IsRefusedByNameOrLoadsWithItsShape) {
  if (!fs::exists(fs::path(ATOLL_DATA_DIR) / "model"))
    GTEST_SKIP() << "no generated game data in " << ATOLL_DATA_DIR;
  const reader readers[] = {
      {"textures", ".bmp", readBmpFile},
      {"model", ".obj", readObj},
      {"model", ".md5mesh", readMd5Mesh},
      {"model", ".md5anim", readMd5Anim},
  };
  TempDir dir;
  int files = 0;
  for (const reader &r : readers) {
    for (const fs::path &file : generated(r)) {
      ++files;
      const std::string bytes = readFile(file.string());
      const loaded intact = r.load(file.string());
      ASSERT_TRUE(intact.ok) << file << "\n" << intact.err;
      for (const damage &d : damages) {
        SCOPED_TRACE(file.filename().string() + ", " + d.what);
        std::string path = dir.path() + "/" + file.filename().string();
        fs::remove(path);
        if (d.apply)
          dir.write(file.filename().string(), d.apply(bytes));
        loaded got = r.load(path);
        // Damage that takes data away never goes unnoticed.
        if (d.removesData) {
          EXPECT_FALSE(got.ok);
        }
        if (got.ok) {
          EXPECT_TRUE(got.shape == intact.shape)
              << "loaded, but with other counts or structure";
          EXPECT_EQ(got.values.size(), intact.values.size());
        } else if (std::string(r.extension) != ".bmp") {
          // The BMP reader's caller names the file on the line before.
          EXPECT_NE(got.err.find("\"" + path + "\""), std::string::npos)
              << got.err;
        }
      }
    }
  }
  EXPECT_GE(files, 20) << "the generated tree lacks files";
}

// The game's own textures are written with the plain 54-byte header and rows
// of whole words, so what the reader gives them is the block at byte 54, each
// pixel's blue and red swapped: exactly as before it learnt other layouts.
TEST(DamagedData, TheGamesTexturesDecodeAsThePlainBlockAtByte54) {
  if (!fs::exists(fs::path(ATOLL_DATA_DIR) / "textures"))
    GTEST_SKIP() << "no generated game data in " << ATOLL_DATA_DIR;
  for (const fs::path &file : generated({"textures", ".bmp", readBmpFile})) {
    SCOPED_TRACE(file.filename().string());
    std::string plain = readFile(file.string()).substr(54);
    for (size_t i = 0; i + 2 < plain.size(); i += 3)
      std::swap(plain[i], plain[i + 2]);
    loaded got = readBmpFile(file.string());
    ASSERT_TRUE(got.ok);
    EXPECT_TRUE(got.values == plain);
  }
}

} // namespace
