// One run of the data generator per test process, into a temporary folder,
// shared by every test that inspects the generated files.
#pragma once
#include <string>

// The folder the generator wrote; generates it on first use. Fails the
// calling test (and returns an empty string) when the generator fails.
const std::string &generatedData();
// Path of `rel` inside the generated tree.
std::string dataFile(const std::string &rel);
