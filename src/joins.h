// The best rank-2 temperaments by badness that the divisions of a range
// join in pairs.
#ifndef EDORATIOS_JOINS_H_
#define EDORATIOS_JOINS_H_

#include "edos.h"
#include "formats.h"
#include "joinrow.h"
#include "subgroup.h"

// The best temperaments by badness of the one subgroup of `subgroups` that
// two of the N of the search join, each once, named by its pair of the
// smallest N + M.
bool writejoins(const tablesettings &table,
                const temperamentsettings &subgroups, const edosettings &search,
                const joinsettings &join, sink to, char *problem,
                int problemsize);

#endif  // EDORATIOS_JOINS_H_
