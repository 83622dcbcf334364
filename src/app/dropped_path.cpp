/*
 * Instantiates the narrow-character path read declared in the header.
 */
#include "app/dropped_path.h"

bool readDroppedPath(DroppedPathQuery query, void* drop, char* path, uint32_t capacity) {
  return readDroppedPathOf<char>(query, drop, path, capacity);
}
