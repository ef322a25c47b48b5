// The sea's vertex and fragment shaders.
#pragma once
#include <string>

void writeShaders(const std::string &dir);
