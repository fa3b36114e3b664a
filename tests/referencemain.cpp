// The whole run done the plain way: read N, search the whole box into dense
// tables, write the table.
#include <iostream>

#include "reference.h"

int main() {
  int n = 0;
  std::cin >> n;
  std::cout << referencetable(n);
  return 0;
}
