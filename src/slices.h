// Slices of text written to a file in one writev each, such as the slices
// of a block of rows on standard output.
#ifndef EDORATIOS_SLICES_H_
#define EDORATIOS_SLICES_H_

#include <sys/types.h>
#include <sys/uio.h>

#include "formats.h"

// Writes the `count` slices to `file` in their order, going on where a
// write is cut short or interrupted; false, with errno, where one fails.
// `writer` is writev but where a test stands in for it.
typedef ssize_t (*vectorwriter)(int file, const iovec *pieces, int count);
bool writeallslices(int file, const textslice *slices, int count,
                    vectorwriter writer = writev);

#endif  // EDORATIOS_SLICES_H_
