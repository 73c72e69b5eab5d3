// Runs the command-line tool as a child process with a deadline: output
// captured, signals sent while it runs, killed with SIGKILL when it hangs.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace clitest {

struct Outcome {
    int code = -1;        // exit code, -1 when ended by a signal
    int signal = 0;       // the signal that ended it, 0 when it exited
    bool hung = false;    // killed at the deadline
    std::string out;      // stdout and stderr together
};

struct Child {
    pid_t pid = -1;
    int fd = -1;  // read end of the output pipe (or the pty master)
};

// Starts "sh -c 'exec <command>'" so that the pid is the tool's own. With
// asNobody, the child drops root first (user and group 65534). With pty,
// stdout and stderr are a terminal.
inline Child Start(const std::string& command, bool asNobody = false, bool pty = false) {
    Child c;
    int fds[2] = {-1, -1};
    if (pty) {
        c.pid = forkpty(&c.fd, nullptr, nullptr, nullptr);
    } else {
        if (pipe(fds) != 0) return c;
        c.pid = fork();
    }
    if (c.pid == 0) {
        if (!pty) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
        }
        if (asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
             setresuid(65534, 65534, 65534) != 0))
            _exit(120);
        const std::string line = "exec " + command + " 2>&1";
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!pty) {
        close(fds[1]);
        c.fd = fds[0];
    }
    return c;
}

// Collects the output until the child ends or the deadline passes (then it is
// killed with SIGKILL). tick(elapsed) runs about every millisecond while the
// child lives, e.g. to send signals.
inline Outcome Finish(Child c, std::chrono::milliseconds deadline = std::chrono::seconds(30),
                      const std::function<void(pid_t, std::chrono::microseconds)>& tick = {}) {
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false, eof = false;
    while (!ended || !eof) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!ended && elapsed > deadline) {
            kill(c.pid, SIGKILL);
            o.hung = true;
        }
        if (!ended && tick) tick(c.pid, std::chrono::duration_cast<std::chrono::microseconds>(elapsed));
        pollfd p{c.fd, POLLIN, 0};
        if (!eof && poll(&p, 1, 1) > 0) {
            char buf[4096];
            const ssize_t n = read(c.fd, buf, sizeof buf);
            if (n > 0)
                o.out.append(buf, static_cast<std::size_t>(n));
            else
                eof = true;  // end of pipe, or EIO on a pty whose child is gone
        }
        if (!ended && waitpid(c.pid, &status, WNOHANG) == c.pid) ended = true;
        if (ended && eof) break;
        if (ended && std::chrono::steady_clock::now() - start > deadline + std::chrono::seconds(5)) break;
    }
    close(c.fd);
    if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    return o;
}

// The tool run with stdout captured and stderr folded into it; a run that
// does not end within 30 s is killed and fails the test.
struct CliResult {
    int code;
    std::string out;
};

#ifdef MORVANE1_CLI
// The tool as another user runs it: a copy in a folder every user may enter
// and read, made once per test program and removed at its end, so that the
// build tree may sit in a folder only its owner can enter. Empty (and the
// test failed) when the copy cannot be made.
inline std::string CliForOtherUsers() {
    struct Copy {
        std::filesystem::path folder, program;
        Copy() {
            namespace fs = std::filesystem;
            std::string tmpl = (fs::temp_directory_path() / "morvane1-cli-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) return;
            folder = tmpl;
            std::error_code ec;
            fs::permissions(folder, fs::perms(0755), ec);
            if (!ec) fs::copy_file(MORVANE1_CLI, folder / "morvane1-cli", ec);
            if (!ec) fs::permissions(folder / "morvane1-cli", fs::perms(0755), ec);
            if (!ec) program = folder / "morvane1-cli";
        }
        ~Copy() {
            std::error_code ec;
            if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        }
    };
    static const Copy copy;
    EXPECT_FALSE(copy.program.empty()) << "cannot copy " << MORVANE1_CLI << " for another user";
    return copy.program.string();
}

// With asNobody, the copy above runs (as nobody when this runs as root).
inline CliResult Cli(const std::string& args, bool asNobody = false) {
    const std::string program = asNobody ? CliForOtherUsers() : std::string(MORVANE1_CLI);
    const Outcome o = Finish(Start(program + " " + args, asNobody), std::chrono::seconds(30));
    EXPECT_FALSE(o.hung) << args;
    return {o.code, o.out};
}
#endif

}  // namespace clitest
