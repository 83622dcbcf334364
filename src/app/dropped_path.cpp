#include "app/dropped_path.h"

// With a buffer the query answers with the characters it copied, never more than fit: a long path
// would come back cut and look whole. So the length is asked first, without a buffer.
bool readDroppedPath(DroppedPathQuery query, void* drop, char* path, uint32_t capacity) {
  if (capacity == 0) return false;
  path[0] = 0;
  const uint32_t length = query(drop, nullptr, 0);
  if (length == 0 || length >= capacity) return false;
  if (query(drop, path, capacity) != length) {
    path[0] = 0;
    return false;
  }
  return true;
}
