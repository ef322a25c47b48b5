#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

static std::string tempFile(const char *tag) {
  std::string path = std::string("/tmp/atoll-") + tag + "-XXXXXX";
  int fd = mkstemp(&path[0]);
  if (fd >= 0)
    close(fd);
  return path;
}

static std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ConsoleCapture::ConsoleCapture() {
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
  outPath_ = tempFile("out");
  errPath_ = tempFile("err");
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  int o = open(outPath_.c_str(), O_WRONLY | O_TRUNC);
  int e = open(errPath_.c_str(), O_WRONLY | O_TRUNC);
  dup2(o, 1);
  dup2(e, 2);
  close(o);
  close(e);
}

void ConsoleCapture::stop() {
  if (stopped_)
    return;
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
  out_ = slurp(outPath_);
  err_ = slurp(errPath_);
  unlink(outPath_.c_str());
  unlink(errPath_.c_str());
  stopped_ = true;
}

ConsoleCapture::~ConsoleCapture() { stop(); }

const std::string &ConsoleCapture::out() {
  stop();
  return out_;
}

const std::string &ConsoleCapture::err() {
  stop();
  return err_;
}
