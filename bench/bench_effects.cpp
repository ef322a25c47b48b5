// Effects at explosion scale: one blast with 100 sand grains and 200 flames,
// updated and drawn every tick until the last grain retires, as the world
// does it. Runs in a real GL context (under Xvfb).
#include "gl_context.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "effects/impacts.h"
#include "effects/projectiles.h"
#include "effects/spheres.h"

namespace {

void setUpView() {
  ensureGlContext();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -7.5, 7.5, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Updates and draws every particle, destroying the retired ones; returns the
// number of particle updates done.
long tick(std::vector<particle *> &particles) {
  long n = 0;
  for (size_t i = 0; i < particles.size();) {
    particle *p = particles[i];
    p->update();
    n++;
    if (!p->active) {
      delete p;
      particles.erase(particles.begin() + i);
      continue;
    }
    p->draw();
    i++;
  }
  return n;
}

// A whole explosion from creation to its last particle: 300 particles.
void BM_ExplosionLifetime(benchmark::State &state) {
  setUpView();
  srand(42);
  long updates = 0;
  std::vector<particle *> particles;
  particles.reserve(300);
  for (auto _ : state) {
    explosion_s blast(0.0, 0.0);
    for (int i = 0; i < 100; i++)
      particles.push_back(new sand(blast));
    for (int i = 0; i < 200; i++)
      particles.push_back(new explosion_p(blast));
    while (!particles.empty())
      updates += tick(particles);
    glFinish();
  }
  state.counters["particle_updates"] =
      benchmark::Counter(updates, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExplosionLifetime)->Unit(benchmark::kMillisecond);

// One frame of a fresh explosion: 300 particles updated and drawn once.
void BM_ExplosionFrame(benchmark::State &state) {
  setUpView();
  srand(42);
  explosion_s blast(0.0, 0.0);
  std::vector<particle *> particles;
  for (auto _ : state) {
    state.PauseTiming();
    for (particle *p : particles)
      delete p;
    particles.clear();
    for (int i = 0; i < 100; i++)
      particles.push_back(new sand(blast));
    for (int i = 0; i < 200; i++)
      particles.push_back(new explosion_p(blast));
    state.ResumeTiming();
    tick(particles);
    glFinish();
  }
  for (particle *p : particles)
    delete p;
}
BENCHMARK(BM_ExplosionFrame)->Unit(benchmark::kMicrosecond);

// A fireball's whole flight: 50 updates and draws of the ball and its 100
// sparks.
void BM_FireballFlight(benchmark::State &state) {
  setUpView();
  srand(42);
  for (auto _ : state) {
    fireball_s fb(0.0, 0.0, 0.3, 0.0, 0);
    while (fb.active) {
      fb.update();
      fb.draw();
    }
    glFinish();
  }
}
BENCHMARK(BM_FireballFlight)->Unit(benchmark::kMillisecond);

// 300 small spheres, as one explosion's flames and sand draw them: through
// the cached lists, and rebuilt by GLUT on every call for comparison.
void BM_Spheres(benchmark::State &state) {
  setUpView();
  bool cached = state.range(0) != 0;
  for (auto _ : state) {
    for (int i = 0; i < 300; i++) {
      if (cached)
        drawSolidSphere(0.01, 10, 10);
      else
        glutSolidSphere(0.01, 10, 10);
    }
    glFinish();
  }
}
BENCHMARK(BM_Spheres)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
