// Sound effects (WAV) and the beach music (MP3 through LAME), synthesised.
#pragma once
#include <string>

void writeSounds(const std::string &dir);
void writeMusic(const std::string &dir);
