// atoll_webfonts: writes the source file that carries GLUT's bitmap fonts
// into the browser build, whose GLUT has none. The glyphs are read from the
// freeglut library this machine's game links, so the browser draws exactly
// the pixels the Linux game draws.
//
// Usage: atoll_webfonts OUTPUT FONT...
//   FONT is a GLUT font object's name without "glutBitmap" (Helvetica12,
//   TimesRoman24, ...). OUTPUT is replaced only once it is complete.
#include "glut_font_record.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &message) {
  std::fprintf(stderr, "atoll_webfonts: %s\n", message.c_str());
  std::exit(2);
}

void *fontByName(const std::string &name) {
  for (const GlutFontName &f : kGlutBitmapFonts)
    if (name == f.name)
      return f.font;
  std::string known;
  for (const GlutFontName &f : kGlutBitmapFonts)
    known += std::string(" ") + f.name;
  fail("unknown font \"" + name + "\"; GLUT has:" + known);
}

// The record is read through a layout no header promises: check that what
// it holds looks like a font before trusting any pointer in it.
const GlutFontRecord &checkedRecord(const std::string &name) {
  const GlutFontRecord *r = fghFontByID(fontByName(name));
  if (r == nullptr)
    fail("freeglut does not know the font " + name);
  const std::string what = "font " + name + " in freeglut's library: ";
  if (r->name == nullptr || r->name[0] != '-')
    fail(what + "its record has no X font name; is the layout right?");
  if (r->quantity < 2 || r->quantity > 256)
    fail(what + "implausible number of characters " +
         std::to_string(r->quantity));
  if (r->height < 1 || r->height > 255)
    fail(what + "implausible height " + std::to_string(r->height));
  if (!std::isfinite(r->xorig) || !std::isfinite(r->yorig) ||
      std::fabs(r->xorig) > 255 || std::fabs(r->yorig) > 255)
    fail(what + "implausible glyph origin");
  if (r->characters == nullptr)
    fail(what + "no character table");
  for (int c = 0; c < r->quantity; ++c)
    if (r->characters[c] == nullptr)
      fail(what + "character " + std::to_string(c) + " has no glyph");
  return *r;
}

// Floats as C++ literals that read back to the same value.
std::string floatLiteral(float v) {
  char text[64];
  if (v == std::floor(v) && std::fabs(v) < 1e6f)
    std::snprintf(text, sizeof text, "%.1ff", static_cast<double>(v));
  else
    std::snprintf(text, sizeof text, "%.9gf", static_cast<double>(v));
  return text;
}

std::string charComment(int c) {
  if (c >= 0x20 && c < 0x7f && c != '\\')
    return "'" + std::string(1, static_cast<char>(c)) + "'";
  return std::to_string(c);
}

// One font: its rows, its glyph table and the record the draw code reads.
// freeglut never draws character 0, so the table starts at 1.
void writeFont(std::ostream &out, const std::string &name,
               const GlutFontRecord &r) {
  const int first = 1;
  out << "// glutBitmap" << name << ": " << r.name << "\n";
  out << "static const unsigned char kFont" << name << "Bits[] = {\n";
  std::vector<unsigned> offsets;
  unsigned offset = 0;
  for (int c = first; c < r.quantity; ++c) {
    const GLubyte *glyph = r.characters[c];
    const int bytes = glutGlyphRowBytes(glyph[0]) * r.height;
    offsets.push_back(offset);
    offset += static_cast<unsigned>(bytes);
    if (bytes == 0)
      continue;
    out << "    // " << charComment(c) << "\n   ";
    char hex[8];
    for (int i = 0; i < bytes; ++i) {
      std::snprintf(hex, sizeof hex, " 0x%02x,", glyph[1 + i]);
      out << hex;
      if (i % 12 == 11 && i + 1 < bytes)
        out << "\n   ";
    }
    out << "\n";
  }
  if (offset == 0)
    out << "    0\n";
  out << "};\n";

  const std::string xorig = floatLiteral(r.xorig);
  const std::string yorig = floatLiteral(r.yorig);
  out << "static const BitmapGlyph kFont" << name << "Glyphs[] = {\n";
  for (int c = first; c < r.quantity; ++c) {
    const int width = r.characters[c][0];
    out << "    {" << width << ", " << r.height << ", " << xorig << ", "
        << yorig << ", " << floatLiteral(static_cast<float>(width)) << ", "
        << offsets[static_cast<size_t>(c - first)] << "}, // " << charComment(c)
        << "\n";
  }
  out << "};\n";
  out << "static const BitmapFont kFont" << name << " = {\"" << name << "\", "
      << r.height << ", " << first << ", " << r.quantity - first << ", kFont"
      << name << "Glyphs, kFont" << name << "Bits};\n\n";
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT FONT...\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  std::vector<std::string> names(argv + 2, argv + argc);
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (names[i] == names[j])
        fail("font " + names[i] + " named twice");

  std::ostringstream out;
  out << "// Written by atoll_webfonts from the bitmap fonts in freeglut's "
         "library. Do not edit.\n"
         "// Include after platform/web/bitmap_font.h.\n\n";
  for (const std::string &name : names)
    writeFont(out, name, checkedRecord(name));
  out << "// X(name) for every font above, glutBitmap<name> being its GLUT "
         "object.\n#define ATOLL_BITMAP_FONTS(X)";
  for (const std::string &name : names)
    out << " X(" << name << ")";
  out << "\n";

  const std::string partial = output + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file)
      fail("cannot write " + partial + ": " + std::strerror(errno));
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0)
    fail("cannot replace " + output + ": " + std::strerror(errno));
  return 0;
}
