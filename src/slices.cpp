/*
 * Writes slices in batches of up to 1024, copying each batch into a local array that can be
 * trimmed after a partial write while the caller's slices stay untouched.
 */
#include "slices.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

// A slice is laid out as an iovec is, so that many are copied at once.
static_assert(sizeof(textslice) == sizeof(iovec) &&
                  offsetof(textslice, data) == offsetof(iovec, iov_base) &&
                  offsetof(textslice, size) == offsetof(iovec, iov_len),
              "a slice is an iovec");

bool writeallslices(int file, const textslice *slices, int count,
                    vectorwriter writer) {
  const int most = 1024;
  iovec pieces[most];
  for (; count > 0; slices += most, count -= most) {
    const int many = std::min(count, most);
    std::memcpy(pieces, slices, sizeof(iovec) * static_cast<size_t>(many));
    size_t left = 0;
    for (int i = 0; i < many; ++i) left += pieces[i].iov_len;
    for (int first = 0;;) {
      const ssize_t written = writer(file, pieces + first, many - first);
      if (written < 0 && errno == EINTR) continue;
      // Writing nothing while bytes remain counts as failure, or the loop might never end; a batch
      // of empty slices may write 0.
      if (written < 0 || (written == 0 && left > 0)) return false;
      size_t done = static_cast<size_t>(written);
      if (done == left) break;
      left -= done;
      // Skips the finished pieces, then trims the next: after 6 bytes of pieces of 5 and 3, the
      // second keeps 2. As done < left, an unfinished piece always stops the loop.
      for (; done >= pieces[first].iov_len; ++first)
        done -= pieces[first].iov_len;
      pieces[first].iov_base =
          static_cast<char *>(pieces[first].iov_base) + done;
      pieces[first].iov_len -= done;
    }
  }
  return true;
}
