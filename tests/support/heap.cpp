#include "heap.h"

#include <malloc.h>

#ifdef _WIN32
// The Microsoft runtime has no summary: add up the blocks in use.
size_t heapInUse() {
  _HEAPINFO entry{};
  size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY)
      used += entry._size;
  return used;
}
#else
size_t heapInUse() { return mallinfo2().uordblks; }
#endif
