// The C library's heap as the tests see it.
#pragma once
#include <cstddef>

// Bytes the C library's heap holds in allocated blocks.
size_t heapInUse();
