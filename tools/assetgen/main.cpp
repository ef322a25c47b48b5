// atoll_assetgen: writes the game's whole data tree (textures, models, music,
// shaders, and the desktop icon) into the folder named on the command line;
// with --program-icons, only the icon pictures the executables carry.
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
  const bool programIcons =
      argc == 3 && std::string(argv[1]) == "--program-icons";
  if (argc != 2 && !programIcons) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n       %s --program-icons DIR\n",
                 argc > 0 ? argv[0] : "atoll_assetgen",
                 argc > 0 ? argv[0] : "atoll_assetgen");
    return 2;
  }
  std::string root = argv[argc - 1];
  try {
    if (programIcons) {
      writeProgramIcons(root);
      return 0;
    }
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
