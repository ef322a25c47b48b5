// CPU side of drawing the characters: blend two frames of the skeleton and
// skin every vertex, for one character and for the game's 51 (hero and 50
// enemies). The model is generated here at the size of the game's figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "assets/animmodel.h"
#include "support/files.h"

namespace {

const int kJoints = 18;
const int kVerts = 1100;
const int kTris = 1900;
const int kFrames = 24;

// A tree of joints with one or two weights per vertex, like the game's
// figures.
std::string meshFile() {
  std::ostringstream s;
  s << "MD5Version 10\ncommandline \"\"\n\nnumJoints " << kJoints
    << "\nnumMeshes 1\n\njoints {\n";
  for (int j = 0; j < kJoints; ++j)
    s << "\t\"j" << j << "\"\t" << (j == 0 ? -1 : (j - 1) / 2) << " ( "
      << 0.1 * j << " " << 0.05 * (j % 3) << " " << 0.3 * j << " ) ( "
      << 0.01 * (j % 5) << " " << -0.02 * (j % 3) << " 0.03 )\n";
  s << "}\n\nmesh {\n\tshader \"body\"\n\n\tnumverts " << kVerts << "\n";
  int weight = 0;
  for (int v = 0; v < kVerts; ++v) {
    int count = 1 + v % 2;
    s << "\tvert " << v << " ( " << (v % 30) / 30.0 << " " << (v / 30) / 30.0
      << " ) " << weight << " " << count << "\n";
    weight += count;
  }
  s << "\n\tnumtris " << kTris << "\n";
  for (int t = 0; t < kTris; ++t)
    s << "\ttri " << t << " " << t % kVerts << " " << (t + 1) % kVerts << " "
      << (t * 7 + 30) % kVerts << "\n";
  s << "\n\tnumweights " << weight << "\n";
  for (int w = 0; w < weight; ++w)
    s << "\tweight " << w << " " << (w * 5) % kJoints << " " << 0.7 << " ( "
      << std::sin(w) << " " << std::cos(w) << " " << 0.01 * (w % 100) << " )\n";
  s << "}\n";
  return s.str();
}

// Every joint animates all six components.
std::string animFile() {
  std::ostringstream s;
  s << "MD5Version 10\ncommandline \"\"\n\nnumFrames " << kFrames
    << "\nnumJoints " << kJoints << "\nframeRate 24\nnumAnimatedComponents "
    << kJoints * 6 << "\n\nhierarchy {\n";
  for (int j = 0; j < kJoints; ++j)
    s << "\t\"j" << j << "\"\t" << (j == 0 ? -1 : (j - 1) / 2) << " 63 "
      << j * 6 << "\n";
  s << "}\n\nbaseframe {\n";
  for (int j = 0; j < kJoints; ++j)
    s << "\t( 0 0 0.3 ) ( 0 0 0 )\n";
  s << "}\n";
  for (int f = 0; f < kFrames; ++f) {
    s << "\nframe " << f << " {\n";
    for (int j = 0; j < kJoints; ++j) {
      double a = 0.2 * std::sin(0.26 * f + j);
      s << "\t0.1 0 0.3 " << a << " " << 0.5 * a << " " << -0.3 * a << "\n";
    }
    s << "}\n";
  }
  return s.str();
}

struct generatedModel {
  TempDir dir;
  animModel *model;
  generatedModel() {
    std::string mesh = dir.write("body.md5mesh", meshFile());
    std::string anim = dir.write("body.md5anim", animFile());
    model = new animModel(mesh.c_str(), anim.c_str(), 0);
  }
  ~generatedModel() { delete model; }
};

animModel &gameSizedModel() {
  static generatedModel m;
  return *m.model;
}

// What draw() does on the CPU for one character in state `s`.
void poseAndSkin(animModel &model, const animState &s) {
  const md5Joint *pose = model.pose(s);
  for (int i = 0; i < model.numMeshes; ++i)
    skinMesh(&model, &model.meshes[i], pose);
  benchmark::DoNotOptimize(model.vertexArray[0]);
  benchmark::ClobberMemory();
}

animState stateOf(int character) {
  animState s;
  s.frame = character % kFrames;
  s.nextFrame = (character + 1) % kFrames;
  s.elapsed = (character % 7) / 7.0 / 24;
  s.frameTime = 1.0 / 24;
  return s;
}

void BM_SkinOneCharacter(benchmark::State &state) {
  animModel &model = gameSizedModel();
  animState s = stateOf(3);
  for (auto _ : state)
    poseAndSkin(model, s);
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices"] = kVerts;
}
BENCHMARK(BM_SkinOneCharacter);

// One frame of the game: the hero and 50 enemies, each in its own frame.
void BM_Skin51Characters(benchmark::State &state) {
  animModel &model = gameSizedModel();
  for (auto _ : state)
    for (int c = 0; c < 51; ++c)
      poseAndSkin(model, stateOf(c));
  state.SetItemsProcessed(state.iterations() * 51);
}
BENCHMARK(BM_Skin51Characters)->Unit(benchmark::kMicrosecond);

// The same with the enemy figure the data generator writes, when it is there.
void BM_Skin51GameFigures(benchmark::State &state) {
  const std::string dir = std::string(ATOLL_DATA_DIR) + "/model/";
  if (!std::filesystem::exists(dir + "characterModel.md5mesh")) {
    state.SkipWithError("no generated game data");
    return;
  }
  animModel model((dir + "characterModel.md5mesh").c_str(),
                  (dir + "characterModelRunning2.md5anim").c_str(), 0);
  const int frames = model.anims[0].numFrames;
  for (auto _ : state)
    for (int c = 0; c < 51; ++c) {
      animState s = stateOf(c);
      s.frame %= frames;
      s.nextFrame %= frames;
      poseAndSkin(model, s);
    }
  state.SetItemsProcessed(state.iterations() * 51);
  state.counters["vertices"] = model.maxVerts;
}
BENCHMARK(BM_Skin51GameFigures)->Unit(benchmark::kMicrosecond);

} // namespace
