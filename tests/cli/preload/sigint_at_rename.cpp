// Preloaded into the command-line tool by its late-signal test: sends SIGINT
// to the process just before it renames a file into a name ending in
// $MORVANE1_SIGINT_AT_RENAME (the run's output, put in place once the last
// step is done), then renames as the system's rename does.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const char* ending = std::getenv("MORVANE1_SIGINT_AT_RENAME");
    const std::size_t n = ending ? std::strlen(ending) : 0, m = std::strlen(to);
    if (n > 0 && m >= n && std::strcmp(to + m - n, ending) == 0) kill(getpid(), SIGINT);
    return real(from, to);
}
