// Finding the game data. The game opens its files by fixed paths relative to
// the working directory (textures/..., model/..., music/..., shaders/...), so
// before anything is loaded the working directory is made one that holds them.
// Folders are carried as paths in the system's own form (UTF-16 on Windows),
// so their names may hold any letters.
#pragma once
#include <filesystem>
#include <vector>

// True when `dir` holds the four data folders the game reads from.
bool holdsGameData(const std::filesystem::path &dir);

// The folders tried, in order, when the working directory holds no data: the
// build's `data` beside the executable, then the installed share/atoll.
// `exePath` is the executable's real path.
std::vector<std::filesystem::path>
dataDirCandidates(const std::filesystem::path &exePath);

// Keeps the working directory when it holds the data, else changes into the
// first candidate that does. When none does, writes one line to the standard
// error stream saying where it looked (folder names in UTF-8) and how to start
// the game, and returns false; the game then fails on its first missing file
// as it always has.
bool enterGameDataDir(const std::filesystem::path &exePath);
