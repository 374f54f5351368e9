// The one loop that writes a whole buffer to a descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// Writes all `size` bytes, at the descriptor's position or, when `offset`
// is 0 or more, at that offset of the file. A write interrupted by a signal
// is made again; a descriptor that takes no more for now (non-blocking) is
// given up to a second for room each time. Returns 0, or the DOS error of
// the write that failed: the errno's error, or 101 for a write that took
// nothing. `written` (when given) tells how many bytes went out.
int WriteFully(int fd, const void* data, std::size_t size, std::int64_t offset = -1, std::size_t* written = nullptr);

}  // namespace dos
