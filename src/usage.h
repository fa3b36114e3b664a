// The help that --help shows: the usage, every option of the table of
// options with its help, examples and the exit status.
#ifndef EDORATIOS_USAGE_H_
#define EDORATIOS_USAGE_H_

#include <iosfwd>

void writeusage(std::ostream &out);

#endif  // EDORATIOS_USAGE_H_
