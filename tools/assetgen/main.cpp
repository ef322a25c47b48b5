// atoll_assetgen: writes the game's whole data tree (textures, models, music,
// shaders, and the desktop icon) into the folder named on the command line.
// Everything is computed from code and fixed seeds, so two runs write identical
// bytes.
#include <cstdio>
#include <exception>
#include <string>

#include "audio.h"
#include "figures.h"
#include "obj.h"
#include "output.h"
#include "shaders.h"
#include "textures.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n",
                 argc > 0 ? argv[0] : "atoll_assetgen");
    return 2;
  }
  std::string root = argv[1];
  try {
    const std::string textures = root + "/textures", model = root + "/model",
                      music = root + "/music", shaders = root + "/shaders";
    for (const std::string &d : {textures, model, music, shaders})
      makeDirs(d);
    writeSceneryTextures(textures);
    writeMenuTextures(textures);
    writeIconTextures(textures);
    writeAppIcon(root + "/icons");
    writeSceneryModels(model);
    writeFigures(model, textures);
    writeShaders(shaders);
    writeSounds(music);
    writeMusic(music);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "atoll_assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
