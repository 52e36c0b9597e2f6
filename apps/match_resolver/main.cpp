// Command-line duel resolver. The duel simulation is not part of this build
// yet, so the tool reports that plainly instead of printing a made-up result.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MATCH.json\n", argc > 0 ? argv[0] : "match_resolver");
    return 2;
  }
  std::fprintf(stderr, "match_resolver: duel resolution is not available in this build\n");
  return 3;
}
