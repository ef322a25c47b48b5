#include "effects/particle.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kPooled = false;
#else
const bool kPooled = true;
#endif
#else
const bool kPooled = true;
#endif

// Free lists of blocks by size, in steps of 16 bytes up to 1 KB (the largest
// effect, a fireball with its spark table, needs less); bigger requests go to
// the global allocator. Blocks are carved from 64 KB slabs that are never
// given back, so the pool holds as much as the most effects alive at once
// have needed. The game runs on one thread, so nothing is locked.
class particlePool {
public:
  static const std::size_t kGrain = 16;
  static const std::size_t kClasses = 64;

  void *take(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (!kPooled || c >= kClasses)
      return ::operator new(size);
    if (free_[c] == nullptr)
      refill(c);
    freeBlock *block = free_[c];
    free_[c] = block->next;
    return block;
  }

  void give(void *p, std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (!kPooled || c >= kClasses) {
      ::operator delete(p);
      return;
    }
    freeBlock *block = static_cast<freeBlock *>(p);
    block->next = free_[c];
    free_[c] = block;
  }

private:
  struct freeBlock {
    freeBlock *next;
  };
  static const std::size_t kSlabBytes = 64 * 1024;

  static std::size_t sizeClass(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
  }

  void refill(std::size_t c) {
    const std::size_t blockBytes = (c + 1) * kGrain;
    char *slab = static_cast<char *>(::operator new(kSlabBytes));
    slabs_.push_back(slab);
    for (std::size_t at = 0; at + blockBytes <= kSlabBytes; at += blockBytes)
      give(slab + at, blockBytes);
  }

  freeBlock *free_[kClasses] = {};
  std::vector<char *> slabs_; // kept for the life of the process
};

// Made on first use and never destroyed: effects may outlive every static
// destructor (the world is never deleted).
particlePool &pool() {
  static particlePool *p = new particlePool;
  return *p;
}

} // namespace

void *particle::operator new(std::size_t size) { return pool().take(size); }

void particle::operator delete(void *block, std::size_t size) {
  if (block != nullptr)
    pool().give(block, size);
}

bool particle::pooled() { return kPooled; }

particle::~particle() {}

void particle::setColor(float r, float g, float b, float a) {
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}

namespace {
// Sine and cosine of the whole degrees a burst draws, each computed once from
// the very angle the draw gives (degrees times kDegToRad), so a table entry is
// exactly what std::sin or std::cos returns for it. An explosion's 300
// particles then need no trigonometry.
struct degreeTable {
  static const int kSize = 360;
  double sine[kSize], cosine[kSize];
  degreeTable() {
    for (int d = 0; d < kSize; ++d) {
      sine[d] = std::sin(d * kDegToRad);
      cosine[d] = std::cos(d * kDegToRad);
    }
  }
};

const degreeTable &degrees() {
  static const degreeTable table;
  return table;
}

double sineOf(int deg, double rad) {
  return deg >= 0 && deg < degreeTable::kSize ? degrees().sine[deg]
                                              : std::sin(rad);
}

double cosineOf(int deg, double rad) {
  return deg >= 0 && deg < degreeTable::kSize ? degrees().cosine[deg]
                                              : std::cos(rad);
}
} // namespace

burstDirection::burstDirection(int phiRange) {
  thetaDeg = rand() % 360;
  theta = thetaDeg * kDegToRad;
  phiDeg = rand() % phiRange;
  phi = phiDeg * kDegToRad;
}

vec3 burstDirection::times(double v) const {
  const double cosPhi = cosineOf(phiDeg, phi);
  return vec3(v * sineOf(thetaDeg, theta) * cosPhi, v * sineOf(phiDeg, phi),
              v * cosineOf(thetaDeg, theta) * cosPhi);
}
