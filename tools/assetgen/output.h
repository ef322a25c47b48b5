// Writing generated files: the data root, folders and whole-file writes.
#pragma once
#include <string>

// Creates the folder and its parents if they do not exist.
void makeDirs(const std::string &path);
// Replaces the file's content with `bytes`; throws on any failure.
void writeFile(const std::string &path, const std::string &bytes);
// printf-style formatting into a std::string ("C" locale numbers).
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
