// Copying into memory that is mapped already but not in the processor's cache.
#pragma once

#include <cstddef>

// Copies count bytes from from to to (not overlapping), like memcpy. Meant for
// pages that are mapped already and not in the cache (a large buffer, well
// behind the code that brings its pages in): with streaming stores each line
// is written without being read into the cache first, half the memory traffic
// of a plain copy. Into pages not mapped yet a plain copy is faster, as their
// fault leaves them in the cache.
void CopyToColdPages(char* to, const char* from, size_t count);
