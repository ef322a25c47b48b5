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
#elif defined(__EMSCRIPTEN__)
// Emscripten's dlmalloc (the browser build) has the older call only; its
// heap stays far below the 2 GiB where the int fields would overflow.
size_t heapInUse() { return mallinfo().uordblks; }
#else
size_t heapInUse() { return mallinfo2().uordblks; }
#endif
