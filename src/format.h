// The one row loop that puts the pieces of a format, the steps and the
// ratios together into a sink.
#ifndef EDORATIOS_FORMAT_H_
#define EDORATIOS_FORMAT_H_

#include <cstddef>

#include "formats.h"
#include "search.h"

// What writetable is lent for these settings: room for its candidates, its
// table entries and the bytes of its buffer. There is always room for one
// candidate more than needed, so that no size is 0, for which malloc may
// return a null pointer.
struct tablespace {
  size_t candidates;
  size_t entries;
  size_t bytes;
};
tablespace spacefor(const tablesettings &settings);

// Searches and writes the whole table into `to`; false if writing failed.
// The candidates, tables and buffer have the room of spacefor(settings).
bool writetable(const tablesettings &settings, candidate *candidates,
                tableentry *tables, char *buffer, sink to);

#endif  // EDORATIOS_FORMAT_H_
