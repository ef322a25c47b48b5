#include "assets/glsl_helper.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

char *readTextFile(const char *path) {
  if (!path)
    return nullptr;
  FILE *file = std::fopen(path, "r");
  if (!file)
    return nullptr;
  // Only a regular file has a length to seek to (a folder opens too, and
  // reports a meaningless one).
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  char *text = nullptr;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    length = std::ftell(file);
  std::rewind(file);
  if (length >= 1) {
    text = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
    if (text) {
      // Text-mode reading may return fewer bytes than the length (carriage
      // returns dropped), so the end goes after what was actually read.
      size_t got = std::fread(text, 1, static_cast<size_t>(length), file);
      text[got] = '\0';
    }
  }
  std::fclose(file);
  return text;
}

namespace {

// Prints one info log under `title`; `getLength` and `getLog` are the shader
// or program flavour of the GL queries.
template <typename GetLength, typename GetLog>
void printLog(GLuint object, const char *title, GetLength getLength,
              GetLog getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0)
    return;
  char *log = static_cast<char *>(std::malloc(static_cast<size_t>(length)));
  if (!log) {
    std::puts("ERROR: Could not allocate InfoLog buffer");
    std::exit(1);
  }
  GLsizei written = 0;
  getLog(object, length, &written, log);
  log[length - 1] = '\0';
  std::printf("%s InfoLog:\n%s\n\n", title, log);
  std::free(log);
}

} // namespace

void printShaderLog(GLuint shader) {
  printLog(shader, "Shader", glGetShaderiv, glGetShaderInfoLog);
}

void printProgramLog(GLuint program) {
  printLog(program, "Program", glGetProgramiv, glGetProgramInfoLog);
}

GLint uniformLocation(GLuint program, const char *name) {
  GLint location = glGetUniformLocation(program, name);
  if (location == -1)
    std::printf("No such uniform named %s\n", name);
  return location;
}
