// Preloaded into the command-line tool by its signal tests: sends SIGTERM to
// the process from a library constructor, that is while the program is
// still being loaded, before its own constructors and main run.
#include <signal.h>
#include <unistd.h>

__attribute__((constructor)) static void RaiseSigtermWhileLoading() { kill(getpid(), SIGTERM); }
