// Captures what the code under test writes to the standard output and error
// streams (both the C stdio and the C++ iostream sides), at the descriptor
// level, so that each line can be checked together with the stream it went to.
#pragma once
#include <string>

class ConsoleCapture {
public:
  ConsoleCapture();  // starts capturing both streams
  ~ConsoleCapture(); // restores them if stop() was not called
  void stop();       // restores the streams; out() and err() stay readable
  const std::string &out();
  const std::string &err();

private:
  // The descriptors the capture replaced (not used under Node.js).
  [[maybe_unused]] int savedOut_ = -1, savedErr_ = -1;
  std::string outPath_, errPath_;
  std::string out_, err_;
  bool stopped_ = false;
};

// The number of lines of `text` (captured console output) that begin with
// `prefix`; a last line without its line end counts too.
int countLines(const std::string &text, const std::string &prefix);
