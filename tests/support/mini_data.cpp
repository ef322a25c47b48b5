#include "mini_data.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void put16(std::string &s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}

void put32(std::string &s, uint32_t v) {
  put16(s, static_cast<uint16_t>(v & 0xffff));
  put16(s, static_cast<uint16_t>(v >> 16));
}

// A box from (x0, y0, z0) to (x1, y1, z1) with texture coordinates and
// normals, as quads; `first` is the 1-based index of its first vertex, for
// several boxes in one file (texture coordinates and normals likewise).
std::string box(float x0, float y0, float z0, float x1, float y1, float z1,
                int first) {
  std::ostringstream o;
  for (int i = 0; i < 8; ++i)
    o << "v " << (i & 1 ? x1 : x0) << ' ' << (i & 2 ? y1 : y0) << ' '
      << (i & 4 ? z1 : z0) << "\n";
  o << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  o << "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";
  // Corners of each side (0-based box vertices), and its normal.
  const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  int firstTex = (first - 1) / 8 * 4 + 1, firstNorm = (first - 1) / 8 * 6 + 1;
  for (int s = 0; s < 6; ++s) {
    o << "f";
    for (int c = 0; c < 4; ++c)
      o << ' ' << first + sides[s][c] << '/' << firstTex + c << '/'
        << firstNorm + s;
    o << "\n";
  }
  return o.str();
}

std::string palmTreeObj() {
  return "# palm tree: a trunk and a crown\nmtllib palm-arecaceae.mtl\n"
         "usemtl trunk\n" +
         box(-0.1f, 0, -0.1f, 0.1f, 2.5f, 0.1f, 1) + "usemtl leaves\n" +
         box(-1, 2.4f, -1, 1, 2.6f, 1, 9);
}

std::string vegObj() {
  return "# a bush\nmtllib veg.mtl\nusemtl bush\n" +
         box(-0.4f, 0, -0.4f, 0.4f, 0.6f, 0.4f, 1);
}

std::string planeObj() {
  return "# the water plane\n"
         "v -50 0 -50\nv 50 0 -50\nv 50 0 50\nv -50 0 50\n"
         "vn 0 1 0\n"
         "f 1//1 4//1 3//1 2//1\n";
}

const char *const palmMtl = "# palm materials\n"
                            "newmtl trunk\nNs 10\nKa 0.4 0.3 0.2\n"
                            "Kd 0.5 0.35 0.2\nKs 0 0 0\nNi 1\nillum 2\n"
                            "newmtl leaves\nNs 10\nKa 0.1 0.5 0.1\n"
                            "Kd 0.2 0.7 0.2\nKs 0 0 0\nNi 1\nillum 2\n";

const char *const vegMtl = "# vegetation material\n"
                           "newmtl bush\nNs 5\nKa 0.1 0.4 0.1\n"
                           "Kd 0.2 0.6 0.2\nKs 0 0 0\nNi 1\nillum 2\n";

} // namespace

std::string toneWav(double seconds, int amplitude) {
  const uint32_t rate = 44100;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::string wav = "RIFF";
  put32(wav, 36 + frames * 2);
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1); // PCM
  put16(wav, 1); // mono
  put32(wav, rate);
  put32(wav, rate * 2);
  put16(wav, 2);
  put16(wav, 16);
  wav += "data";
  put32(wav, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    put16(wav, static_cast<uint16_t>(static_cast<int16_t>(
                   amplitude * std::sin(i * 2 * M_PI * 440 / rate))));
  return wav;
}

const char *const miniVertexShader =
    "#version 120\n"
    "uniform float wTime;\n"
    "varying vec3 normal;\n"
    "void main() {\n"
    "  vec4 p = gl_Vertex;\n"
    "  p.y += 0.1 * sin(wTime * 0.1 + p.x);\n"
    "  normal = gl_NormalMatrix * gl_Normal;\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * p;\n"
    "}\n";

const char *const miniFragmentShader =
    "#version 120\n"
    "varying vec3 normal;\n"
    "void main() {\n"
    "  float light = 0.6 + 0.4 * max(normalize(normal).y, 0.0);\n"
    "  gl_FragColor = vec4(0.1 * light, 0.4 * light, 0.8 * light, 0.8);\n"
    "}\n";

std::string bmpFile(int32_t width, int32_t height, uint16_t bitCount,
                    const std::string &pixels, uint32_t infoSize) {
  std::string s = "BM";
  put32(s, static_cast<uint32_t>(14 + infoSize + pixels.size()));
  put32(s, 0);
  put32(s, 14 + infoSize); // pixel data offset
  put32(s, infoSize);
  put32(s, static_cast<uint32_t>(width));
  put32(s, static_cast<uint32_t>(height));
  put16(s, 1); // planes
  put16(s, bitCount);
  put32(s, 0); // no compression
  put32(s, static_cast<uint32_t>(pixels.size()));
  put32(s, 2835);
  put32(s, 2835);
  put32(s, 0);
  put32(s, 0);
  // Larger headers (108, 124 bytes) add colour-space fields; zero is as
  // good as any value for them, since readers of 24-bit images skip them.
  s.append(infoSize > 40 ? infoSize - 40 : 0, '\0');
  return s + pixels;
}

std::string solidBmp(int width, int height, unsigned char r, unsigned char g,
                     unsigned char b) {
  std::string row;
  for (int x = 0; x < width; ++x) {
    row += static_cast<char>(b);
    row += static_cast<char>(g);
    row += static_cast<char>(r);
  }
  row.append((4 - row.size() % 4) % 4, '\0');
  std::string pixels;
  for (int y = 0; y < height; ++y)
    pixels += row;
  return bmpFile(width, height, 24, pixels);
}

std::map<std::string, std::string> miniDataFiles() {
  std::map<std::string, std::string> files;
  struct texture {
    const char *name;
    unsigned char r, g, b;
  };
  const texture textures[] = {
      {"oops", 255, 0, 255},      {"crate", 150, 100, 50},
      {"images", 230, 210, 150},  {"water", 40, 100, 200},
      {"wood3", 120, 80, 40},     {"palm", 60, 140, 60},
      {"hut", 170, 130, 80},      {"rock", 120, 120, 120},
      {"rock2", 100, 100, 110},   {"menu_new", 200, 200, 60},
      {"menu_quit", 200, 60, 60}, {"wood34", 140, 90, 50},
      {"fireball", 255, 120, 0},  {"rapid1", 255, 255, 0},
      {"crate1", 160, 110, 60},   {"regen", 0, 200, 0},
      {"smite", 200, 200, 255},   {"spread", 255, 0, 0},
      {"herotext", 80, 80, 200},  {"cmtexture", 200, 80, 80}};
  for (const texture &t : textures)
    files[std::string("textures/") + t.name + ".bmp"] =
        solidBmp(4, 4, t.r, t.g, t.b);

  files["model/palmTree.obj"] = palmTreeObj();
  files["model/afro hut.obj"] = "# a hut\n" + box(-1, 0, -1, 1, 1.5f, 1, 1);
  files["model/rock_a.obj"] =
      "# rock A\n" + box(-0.5f, 0, -0.4f, 0.5f, 0.5f, 0.4f, 1);
  files["model/rock_b.obj"] =
      "# rock B\n" + box(-0.3f, 0, -0.3f, 0.3f, 0.7f, 0.3f, 1);
  files["model/planeMesh.obj"] = planeObj();
  files["model/veg.obj"] = vegObj();
  files["model/palm-arecaceae.mtl"] = palmMtl;
  files["model/veg.mtl"] = vegMtl;

  files["shaders/VWave.glsl"] = miniVertexShader;
  files["shaders/FLight.glsl"] = miniFragmentShader;

  for (const char *sound : {"smite", "rapid", "crate", "fireball", "explosion"})
    files[std::string("music/") + sound + ".wav"] = toneWav(0.01, 0);
  return files;
}

void writeMiniData(const std::string &root, const MiniDataOptions &options) {
  std::map<std::string, std::string> files = miniDataFiles();
  for (const auto &kv : options.replace)
    files[kv.first] = kv.second;
  for (const auto &kv : files) {
    if (options.omit.count(kv.first))
      continue;
    fs::path full = fs::path(root) / kv.first;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(kv.second.data(), static_cast<std::streamsize>(kv.second.size()));
  }
}
