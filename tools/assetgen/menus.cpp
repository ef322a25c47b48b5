// The main menu: a beach at sunset-free noon, the title and the two choices.
// The quad that shows it is 4:3 on a stretched projection, so the 1024x512
// picture is drawn with glyphs a little wider than tall to look even.
#include <cmath>

#include "menu_layout.h"
#include "text.h"
#include "textures.h"

namespace {

void palmSilhouette(image &img, float baseX, float topX, float topY, float size,
                    rgb c) {
  float baseY = float(img.h);
  for (int k = 0; k < 24; ++k) {
    float t0 = k / 24.0f, t1 = (k + 1) / 24.0f;
    auto px = [&](float t) {
      return baseX + (topX - baseX) * t + size * 0.3f * std::sin(t * 3.1f);
    };
    auto py = [&](float t) { return baseY + (topY - baseY) * t; };
    strokeLine(img, px(t0), py(t0), px(t1), py(t1), size * (0.16f - 0.07f * t0),
               c);
  }
  for (int f = 0; f < 7; ++f) {
    float a = -2.9f + f * 0.95f;
    float len = size * (1.6f + 0.3f * std::sin(f * 1.7f));
    float prevX = topX, prevY = topY;
    for (int k = 1; k <= 12; ++k) {
      float t = k / 12.0f;
      float x = topX + std::cos(a) * len * t;
      float y = topY + std::sin(a) * len * t + len * 0.55f * t * t;
      strokeLine(img, prevX, prevY, x, y, size * 0.18f * (1 - t) + 2, c);
      prevX = x;
      prevY = y;
    }
  }
}

image beachBackdrop() {
  image img(1024, 512);
  const int horizon = 250, shore = 352;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      rgb c;
      if (y < horizon) {
        c = mix(hex(0x1F78C8), hex(0xBFE9F7), float(y) / horizon);
      } else if (y < shore) {
        float t = float(y - horizon) / (shore - horizon);
        c = mix(hex(0x10708F), hex(0x39C9C0), t);
        float wave =
            std::sin(x * 0.045f + y * 0.9f) * std::sin(x * 0.013f - y * 0.2f);
        if (wave > 0.82f)
          c = mix(c, hex(0xFFFFFF), 0.5f);
      } else {
        float f = tileFractal(x / 16.0f, y / 16.0f, 64, 3, 17);
        c = scale(mix(hex(0xF6E2B0), hex(0xDCC08A),
                      float(y - shore) / (img.h - shore)),
                  0.9f + 0.2f * f);
      }
      img.at(x, y) = c;
    }
  // Foam where the sea meets the sand.
  for (int x = 0; x < img.w; ++x) {
    float y = shore + 4 * std::sin(x * 0.03f) + 2 * std::sin(x * 0.11f);
    strokeLine(img, float(x), y, float(x + 1), y, 5, hex(0xFFFFFF), 0.85f);
  }
  // Drawn wider than tall, like the lettering, so it shows round.
  auto sun = [](float r) {
    return [r](float x, float y) {
      return sdCircle(880 + (x - 880) / kMenuGlyphWidth, y, 880, 80, r);
    };
  };
  paintShape(img, hex(0xFFF2A0), sun(40));
  paintShape(img, hex(0xFFFFFF), sun(70), 0.25f);
  for (int c = 0; c < 5; ++c) {
    float cx = 120 + c * 190.0f, cy = 40 + 30 * (c % 2);
    for (int b = 0; b < 4; ++b)
      paintShape(
          img, hex(0xFFFFFF),
          [&](float x, float y) {
            return sdCircle(x, y * 1.6f, cx + b * 26 - 40,
                            (cy + (b % 2) * 6) * 1.6f, 24 + 6 * (b % 2)) /
                   1.3f;
          },
          0.75f);
  }
  palmSilhouette(img, 40, 120, 170, 90, hex(0x1B3A20));
  palmSilhouette(img, 1000, 930, 210, 70, hex(0x1B3A20));
  return img;
}

image menu(int highlighted) {
  image img = beachBackdrop();
  textStyle title;
  title.height = 150;
  title.widthScale = kMenuGlyphWidth;
  title.colour = hex(0xFFD23F);
  title.outline = 7;
  title.outlineColour = hex(0x5A2A00);
  title.shadow = 9;
  drawTextCentred(img, "ATOLL", 512, kMenuTitleBaseline, title);

  const char *labels[2] = {"NEW GAME", "QUIT"};
  for (int i = 0; i < 2; ++i) {
    float cy = kMenuChoiceCentreY[i];
    textStyle st;
    st.height = 64;
    st.widthScale = kMenuGlyphWidth;
    st.outline = 4;
    if (i == highlighted) {
      paintShape(img, hex(0x5A2A00), [&](float x, float y) {
        return sdBox(x, y, 512, cy, kMenuBoxHalfWidth + 5,
                     kMenuBoxHalfHeight + 5) -
               10;
      });
      paintShape(img, kMenuHighlight, [&](float x, float y) {
        return sdBox(x, y, 512, cy, kMenuBoxHalfWidth, kMenuBoxHalfHeight) - 10;
      });
      for (int s : {-1, 1}) {
        float back = 512 + s * (kMenuBoxHalfWidth - 8);
        float tip = back - s * 30;
        paintShape(img, hex(0x5A2A00), [&](float x, float y) {
          return sdPolygon(x, y, {back, cy - 22, tip, cy, back, cy + 22});
        });
      }
      st.colour = hex(0xFFFFFF);
      st.outlineColour = hex(0x5A2A00);
    } else {
      st.colour = hex(0xD8D8D8);
      st.outlineColour = hex(0x303030);
    }
    drawTextCentred(img, labels[i], 512, cy + 23, st);
  }
  textStyle hint;
  hint.height = 26;
  hint.widthScale = kMenuGlyphWidth;
  hint.colour = hex(0x4A3010);
  drawTextCentred(img, "Up / Down: choose     Enter: confirm", 512, 496, hint);
  return img;
}

} // namespace

void writeMenuTextures(const std::string &dir) {
  writeBmp(dir + "/menu_new.bmp", menu(0));
  writeBmp(dir + "/menu_quit.bmp", menu(1));
}
