// The lit scenery models and their material libraries.
#pragma once
#include <vector>

#include "obj.h"

objModel palmTree();
std::vector<mtlEntry> palmMaterials();
objModel bush();
std::vector<mtlEntry> bushMaterials();
