#include "console.h"

#include "files.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

// Windows opens files for text by default, which would turn each line end
// written through the captured descriptor into two bytes.
#ifndef O_BINARY
#define O_BINARY 0
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Under Node.js (the browser build's unit suites) descriptors 1 and 2 write
// straight to Node's own, and dup and dup2 there reopen a file by its name:
// the capture points the two at its files underneath the C library instead,
// and back when it stops. Captures may nest, hence the stack.
static void pointConsoleAt(const std::string &out, const std::string &err) {
  EM_ASM(
      {
        var fs = require("fs");
        Module.atollConsole = Module.atollConsole || [];
        Module.atollConsole.push([ FS.streams[1].nfd, FS.streams[2].nfd ]);
        FS.streams[1].nfd = fs.openSync(UTF8ToString($0), "wx", 384);
        FS.streams[2].nfd = fs.openSync(UTF8ToString($1), "wx", 384);
      },
      out.c_str(), err.c_str());
}

static void restoreConsole() {
  EM_ASM({
    var fs = require("fs");
    var saved = Module.atollConsole.pop();
    for (var i = 1; i <= 2; i++) {
      fs.closeSync(FS.streams[i].nfd);
      FS.streams[i].nfd = saved[i - 1];
    }
  });
}
#endif

ConsoleCapture::ConsoleCapture() {
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
  outPath_ = uniqueTempPath("out");
  errPath_ = uniqueTempPath("err");
#ifdef __EMSCRIPTEN__
  pointConsoleAt(outPath_, errPath_);
#else
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  int o = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0600);
  int e = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0600);
  dup2(o, 1);
  dup2(e, 2);
  close(o);
  close(e);
#endif
}

void ConsoleCapture::stop() {
  if (stopped_)
    return;
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
#ifdef __EMSCRIPTEN__
  restoreConsole();
#else
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
#endif
  out_ = readFile(outPath_);
  err_ = readFile(errPath_);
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

int countLines(const std::string &text, const std::string &prefix) {
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0)
      ++n;
    const size_t end = text.find('\n', at);
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return n;
}
