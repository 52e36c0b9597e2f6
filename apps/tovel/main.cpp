#include <cstdio>

int main() {
  std::puts("tovel");
  return 0;
}
