/*
 * Synthesises five sound effects and one looping beach tune sample by sample at a fixed 44.1 kHz
 * mono rate, and writes the effects as 16-bit WAV bytes and the tune as MP3 bytes through LAME.
 * Each effect builds a float buffer from hashed noise, sines and one-pole low-pass filters, then
 * normalises it to a chosen peak. The tune is mixed additively: note voices add into one buffer at
 * sample offsets worked out from the tempo. Surf noise and end fades are then applied before
 * normalising. toPcm clamps and converts every buffer to 16-bit, and writeSounds and writeMusic
 * are the only entry points.
 */
#include "audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "noise.h"
#include "output.h"

namespace {

const int kRate = 44100;
// Used with kRate to turn a frequency in Hz into a phase step per sample.
const float kTwoPi = 6.2831853f;

using samples = std::vector<float>;

// Deterministic white noise in [-1, 1).
float noise(uint32_t i, uint32_t seed) { return 2 * hashUnit(i, seed) - 1; }

// One-pole low-pass filter with a cutoff that may change per sample.
struct lowPass {
  // Filter state kept between calls, so each instance must be stepped once per sample, in order;
  // every voice here owns its own instances.
  float y = 0;
  float step(float x, float cutoffHz) {
    // Coefficient from the cutoff: for example 160 Hz gives a = 1 - exp(-0.0228) ≈ 0.0225, so y
    // moves about 2.25% of the way toward the input each sample.
    float a = 1 - std::exp(-kTwoPi * cutoffHz / kRate);
    y += a * (x - y);
    return y;
  }
};

// Scales the buffer so its largest magnitude equals peak; an all-zero buffer keeps m at 0 and is
// left untouched, avoiding a division by zero.
void normalise(samples &s, float peak) {
  float m = 0;
  for (float v : s)
    m = std::fmax(m, std::fabs(v));
  if (m > 0)
    for (float &v : s)
      v *= peak / m;
}

std::vector<int16_t> toPcm(const samples &s) {
  std::vector<int16_t> out;
  out.reserve(s.size());
  for (float v : s)
    out.push_back(
        int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767)));
  return out;
}

// A 44-byte RIFF/WAVE header followed by the samples.
std::string wavBytes(const samples &s) {
  std::vector<int16_t> pcm = toPcm(s);
  auto u32 = [](std::string &b, uint32_t v) {
    // Least significant byte first, as RIFF is little-endian.
    for (int i = 0; i < 4; ++i)
      b += char((v >> (8 * i)) & 255);
  };
  auto u16 = [](std::string &b, uint32_t v) {
    b += char(v & 255);
    b += char((v >> 8) & 255);
  };
  // Two bytes per mono 16-bit sample; the 1.3 s smite has 57330 samples, giving 114660 data bytes.
  uint32_t dataBytes = uint32_t(pcm.size() * 2);
  std::string b = "RIFF";
  // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk (8 + 16) and
  // the data header (8) make 36, plus the data.
  u32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  u32(b, 16);
  u16(b, 1); // PCM
  u16(b, 1); // mono
  u32(b, kRate);
  // Byte rate is the rate times 2 bytes per frame; the next two fields are block align (2) and
  // bits per sample (16).
  u32(b, kRate * 2);
  u16(b, 2);
  u16(b, 16);
  b += "data";
  u32(b, dataBytes);
  for (int16_t v : pcm)
    u16(b, uint16_t(v));
  return b;
}

// Thunder crack and rumble for the strike from the sky.
samples smite() {
  samples s(size_t(kRate * 1.3));
  lowPass crack, rumble;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float n = noise(uint32_t(i), 1);
    // The crack is bright noise that falls to 1/e in about 71 ms. The rumble is the same noise
    // filtered at 160 Hz, boosted by 5 to offset the filter's loss, and wobbled by a 23 rad/s
    // (about 3.7 Hz) sine.
    float c = crack.step(n, 6000) * std::exp(-t * 14);
    float r = rumble.step(n, 160) * 5 * std::exp(-t * 2.4f) *
              (0.6f + 0.4f * std::sin(t * 23));
    float zap =
        std::sin(kTwoPi * (900 - 500 * t) * t) * std::exp(-t * 9) * 0.4f;
    s[i] = c + r + zap;
  }
  normalise(s, 0.9f);
  return s;
}

// A short falling "pew" for each rapid shot.
samples rapid() {
  samples s(size_t(kRate * 0.16));
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // Pitch starts at 1750 Hz and sinks toward 250 Hz.
    float f = 1500 * std::exp(-t * 14) + 250;
    // Phase is accumulated rather than computed from f*t, so the changing frequency glides without
    // jumps in the waveform.
    phase += kTwoPi * f / kRate;
    float sq = std::sin(phase) + 0.3f * std::sin(3 * phase);
    // The t*800 factor is a 1.25 ms fade-in that stops a click at the start.
    s[i] = sq * std::exp(-t * 22) * std::fmin(1.0f, t * 800);
  }
  normalise(s, 0.8f);
  return s;
}

// A wooden box landing: a hollow knock with a short rattle.
samples crate() {
  samples s(size_t(kRate * 0.45));
  lowPass body;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float knock = std::sin(kTwoPi * 110 * t) * std::exp(-t * 16) +
                  0.6f * std::sin(kTwoPi * 240 * t) * std::exp(-t * 25) +
                  0.3f * std::sin(kTwoPi * 530 * t) * std::exp(-t * 40);
    float click =
        body.step(noise(uint32_t(i), 3), 2500) * std::exp(-t * 60) * 3;
    // The rattle begins 90 ms in, and a 38 Hz square gate switches it between full and 0.3
    // strength.
    float rattle = t > 0.09f ? noise(uint32_t(i), 4) * 0.25f *
                                   std::exp(-(t - 0.09f) * 35) *
                                   (std::sin(kTwoPi * 38 * t) > 0 ? 1.0f : 0.3f)
                             : 0;
    s[i] = knock + click + rattle;
  }
  normalise(s, 0.9f);
  return s;
}

// A roaring whoosh that swells and fades as the fireball leaves.
samples fireball() {
  samples s(size_t(kRate * 0.7));
  lowPass band, roar;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // The sine reaches zero again at 0.7 s, exactly the buffer's end, so the sound closes
    // silently.
    float env =
        std::sin(3.14159f * std::fmin(1.0f, t / 0.7f)) * std::exp(-t * 1.5f);
    float n = noise(uint32_t(i), 5);
    // The cutoff sweeps 400 → 3000 Hz at 0.35 s and back to 400 Hz.
    float sweep = 400 + 2600 * std::sin(3.14159f * t / 0.7f);
    // Subtracting a lower low-pass from a higher one leaves roughly a band of the noise.
    float hiss = band.step(n, sweep) - 0.5f * roar.step(n, sweep * 0.3f);
    // i/300 groups samples into blocks of about 6.8 ms, and each block whose hash exceeds 0.9
    // crackles, roughly one block in ten.
    float crackle = hashUnit(uint32_t(i / 300), 6) > 0.9f
                        ? noise(uint32_t(i), 7) * 0.5f
                        : 0;
    float low = std::sin(kTwoPi * 70 * t + 3 * std::sin(kTwoPi * 9 * t)) * 0.3f;
    s[i] = env * (hiss * 2.5f + crackle + low);
  }
  normalise(s, 0.85f);
  return s;
}

// A deep boom with debris.
samples explosion() {
  samples s(size_t(kRate * 1.4));
  lowPass boom, debris;
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float n = noise(uint32_t(i), 9);
    // Phase is accumulated so the pitch can glide from 130 Hz down toward 35 Hz.
    phase += kTwoPi * (95 * std::exp(-t * 3) + 35) / kRate;
    float thump = std::sin(phase) * std::exp(-t * 4);
    float body =
        boom.step(n, 700 * std::exp(-t * 2) + 80) * 4 * std::exp(-t * 2.8f);
    float bits = debris.step(n, 3000) * std::exp(-t * 6) * 0.5f;
    // A 2.5 ms fade-in stops a click at the start.
    s[i] = (thump + body + bits) * std::fmin(1.0f, t * 400);
  }
  normalise(s, 0.95f);
  return s;
}

// ---- The beach tune --------------------------------------------------------

float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// A steel-drum-like tone: a few inharmonic partials with fast decay.
void steelDrum(samples &out, double start, int note, float dur, float gain) {
  float f = midiHz(note);
  // Start and duration are truncated to sample indices; the loop stops at the buffer's end, so a
  // late note is cut short rather than overrunning.
  size_t i0 = size_t(start * kRate), n = size_t(dur * kRate);
  for (size_t i = 0; i < n && i0 + i < out.size(); ++i) {
    float t = float(i) / kRate;
    // A 3.3 ms attack, then decay.
    float env = std::exp(-t * 3.2f) * std::fmin(1.0f, t * 300);
    float v = std::sin(kTwoPi * f * t) +
              0.45f * std::sin(kTwoPi * f * 2.0f * t) * std::exp(-t * 4) +
              0.25f * std::sin(kTwoPi * f * 3.01f * t) * std::exp(-t * 7) +
              0.12f * std::sin(kTwoPi * f * 4.2f * t) * std::exp(-t * 10);
    out[i0 + i] += gain * env * v;
  }
}

void pluckBass(samples &out, double start, int note, float dur, float gain) {
  float f = midiHz(note);
  size_t i0 = size_t(start * kRate), n = size_t(dur * kRate);
  for (size_t i = 0; i < n && i0 + i < out.size(); ++i) {
    float t = float(i) / kRate;
    // The last factor ramps the note out over its final 25 ms, since (dur - t) * 40 falls below 1
    // there, so it ends without a click.
    float env = std::exp(-t * 2.5f) * std::fmin(1.0f, t * 200) *
                std::fmin(1.0f, (dur - t) * 40);
    out[i0 + i] +=
        gain * env *
        (std::sin(kTwoPi * f * t) + 0.2f * std::sin(kTwoPi * 2 * f * t));
  }
}

void shaker(samples &out, double start, float gain, uint32_t seed) {
  size_t i0 = size_t(start * kRate), n = size_t(0.09 * kRate);
  lowPass lp;
  for (size_t i = 0; i < n && i0 + i < out.size(); ++i) {
    float t = float(i) / kRate;
    float x = noise(uint32_t(i), seed);
    // Noise minus its 4 kHz low-pass leaves the high part, for a bright hiss.
    float hp = x - lp.step(x, 4000);
    out[i0 + i] += gain * hp * std::exp(-t * 45);
  }
}

samples beachTune() {
  // At 92 bpm a beat is about 0.652 s, a bar about 2.61 s, and 32 bars about 83.5 s, or about 3.68
  // million samples.
  const double bpm = 92, beat = 60.0 / bpm;
  const int bars = 32; // twice through a 16-bar tune (about 83 s)
  const double length = bars * 4 * beat;
  samples out(size_t(length * kRate), 0.0f);
  // I - vi - IV - V in C, four bars each chord pair pattern.
  const int roots[4] = {48, 45, 41, 43};
  const int chords[4][3] = {
      {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  // Melody: 16 bars of eighth-note slots, -1 for rest (pentatonic, lilting).
  const int melody[16][8] = {
      {76, -1, 79, -1, 81, 79, 76, -1}, {74, -1, 72, -1, 74, 76, -1, -1},
      {72, -1, 76, -1, 72, 69, -1, -1}, {71, -1, 74, 76, 74, -1, 71, -1},
      {76, -1, 79, -1, 84, 81, 79, -1}, {81, -1, 79, 76, 74, -1, 72, -1},
      {69, 72, 74, -1, 72, -1, 69, -1}, {67, -1, 71, -1, 74, -1, -1, -1},
      {79, -1, 76, -1, 79, 81, -1, 79}, {76, -1, 74, -1, 72, -1, 74, -1},
      {76, -1, 72, 69, 72, -1, -1, -1}, {74, -1, 71, -1, 67, 71, 74, -1},
      {72, 74, 76, -1, 79, -1, 76, -1}, {81, -1, 79, -1, 76, 74, 72, -1},
      {74, -1, 76, -1, 72, -1, 69, -1}, {71, -1, 74, -1, 72, -1, -1, -1}};
  for (int bar = 0; bar < bars; ++bar) {
    // The chord index cycles every four bars through roots and chords together.
    int chord = bar % 4;
    double t0 = bar * 4 * beat;
    // Bass: root on 1, fifth on 3, a pickup on the last eighth.
    pluckBass(out, t0, roots[chord], float(beat * 1.8), 0.32f);
    // +7 semitones is the fifth and +12 the octave above the root.
    pluckBass(out, t0 + 2 * beat, roots[chord] + 7, float(beat * 1.4), 0.26f);
    pluckBass(out, t0 + 3.5 * beat, roots[chord] + 12, float(beat * 0.45),
              0.18f);
    // Off-beat chord strums, reggae-style, softly.
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < 3; ++k)
        steelDrum(out, t0 + (b + 0.5) * beat + k * 0.012, chords[chord][k] - 12,
                  float(beat * 0.5), 0.05f);
    // bar % 16 replays the same melody on the second pass.
    const int *line = melody[bar % 16];
    // On the second pass, bars 19, 23, 27 and 31 leave the lead out.
    bool lead = bar < 16 || bar % 4 != 3; // the second pass breathes more
    for (int e = 0; e < 8 && lead; ++e)
      if (line[e] >= 0)
        steelDrum(out, t0 + e * beat / 2, line[e], float(beat * 1.5), 0.16f);
    for (int e = 0; e < 8; ++e)
      shaker(out, t0 + e * beat / 2, e % 2 ? 0.05f : 0.08f,
             uint32_t(bar * 8 + e));
  }
  // Waves on the shore: slow swells of filtered noise, periodic over the tune
  // so the loop point is seamless.
  lowPass surf, body;
  // Exactly 12 swells fit the tune, so the surf phase at the end matches the start.
  const double swell = length / 12;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    float phase = float(std::fmod(t, swell) / swell);
    // sin² runs 0 → 1 → 0 over each swell, so the envelope ranges from 0.2 to 1.0 and never falls
    // silent.
    float env = std::pow(std::sin(3.14159f * phase), 2.0f) * 0.8f + 0.2f;
    float n = noise(uint32_t(i), 99);
    float s = surf.step(n, 500 + 900 * env) - 0.7f * body.step(n, 120);
    out[i] += 0.12f * env * s;
  }
  // Short fades so the loop does not click.
  size_t fade = kRate / 50;
  for (size_t i = 0; i < fade; ++i) {
    out[i] *= float(i) / fade;
    out[out.size() - 1 - i] *= float(i) / fade;
  }
  // Normalising after the fades does not undo them, since it scales every sample equally.
  normalise(out, 0.8f);
  return out;
}

std::string mp3Bytes(const samples &s) {
  std::vector<int16_t> pcm = toPcm(s);
  lame_global_flags *gf = lame_init();
  if (!gf)
    throw std::runtime_error("LAME cannot start");
  lame_set_in_samplerate(gf, kRate);
  lame_set_out_samplerate(gf, kRate);
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_brate(gf, 96);
  lame_set_quality(gf, 5);
  // No VBR tag is written, since the bitrate is fixed at 96 kbps.
  lame_set_bWriteVbrTag(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    throw std::runtime_error("LAME rejects its settings");
  }
  std::string out;
  // Sized from the whole input, so one buffer serves every chunk call and the final flush.
  std::vector<unsigned char> buf(pcm.size() * 5 / 4 + 7200);
  // 36864 samples per call, which is 32 frames of 1152 samples.
  const size_t chunk = 1152 * 32;
  for (size_t off = 0; off < pcm.size(); off += chunk) {
    int n = int(std::min(chunk, pcm.size() - off));
    int got = lame_encode_buffer(gf, pcm.data() + off, pcm.data() + off, n,
                                 buf.data(), int(buf.size()));
    if (got < 0) {
      // The encoder is closed before throwing on every failure path so it is not leaked.
      lame_close(gf);
      throw std::runtime_error("LAME encoding failed");
    }
    out.append(reinterpret_cast<char *>(buf.data()), size_t(got));
  }
  // Flush emits whatever frames the encoder still holds; it must come after the last encode call.
  int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
  lame_close(gf);
  if (got < 0)
    throw std::runtime_error("LAME flush failed");
  out.append(reinterpret_cast<char *>(buf.data()), size_t(got));
  return out;
}

} // namespace

void writeSounds(const std::string &dir) {
  // Each effect is synthesised, converted and written in turn.
  writeFile(dir + "/smite.wav", wavBytes(smite()));
  writeFile(dir + "/rapid.wav", wavBytes(rapid()));
  writeFile(dir + "/crate.wav", wavBytes(crate()));
  writeFile(dir + "/fireball.wav", wavBytes(fireball()));
  writeFile(dir + "/explosion.wav", wavBytes(explosion()));
}

void writeMusic(const std::string &dir) {
  writeFile(dir + "/beach.mp3", mp3Bytes(beachTune()));
}
