// The least a run can do: read an int with std::cin and write the head and
// the foot of the table with std::cout. The baseline for the tool's cost.
#include <iostream>

int main() {
  int n = 0;
  std::cin >> n;
  std::cout << "<code><nowiki>{| class=\"wikitable\"</nowiki><br>|-<br>"
            << "| | Step<br>| | Five limit<br>| | Seven limit<br>"
            << "| | Eleven limit<br>| | Thirteen limit<br>"
            << "|}</code>";
  return 0;
}
