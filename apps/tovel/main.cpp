// The game executable: everything lives in the shell.
#include "shell/GameApp.hpp"

int main(int argc, char** argv) { return tovel::run_game(argc, argv); }
