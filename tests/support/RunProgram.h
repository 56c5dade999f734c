#pragma once

// Runs an outside program (a peer tool the tests compare with) and tells how
// it ended. No shell: the arguments go to the program as they are.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Far above what any peer needs on a machine at load 30; a program that
// takes longer hangs, and the report says so instead of a wrong output.
inline constexpr int kProgramTimeoutSeconds = 240;

struct ProgramRun {
    bool started = false;
    bool timedOut = false;
    int timeoutSeconds = 0;
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
    std::string out, err;

    bool Ok() const { return started && !timedOut && signal == 0 && exitCode == 0; }
    // Empty when it ended well; otherwise how it ended and what it said.
    std::string Failure() const {
        if (!started)
            return "could not start: " + err;
        if (timedOut)
            return "timed out after " + std::to_string(timeoutSeconds) + " s";
        if (signal != 0)
            return "killed by signal " + std::to_string(signal) + ": " + err;
        if (exitCode != 0)
            return "exited with " + std::to_string(exitCode) + ": " + err;
        return {};
    }
};

// argv[0] is looked up in PATH. The program reads nothing; its standard
// output and error are kept apart. Past the time-out it is killed.
inline ProgramRun RunProgram(const std::vector<std::string>& argv,
                             int timeoutSeconds = kProgramTimeoutSeconds) {
    ProgramRun run;
    run.timeoutSeconds = timeoutSeconds;
    if (argv.empty())
        return run;
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        run.err = argv[0] + ": " + std::strerror(rc);
        return run;
    }
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, 2, int(std::min<long long>(left.count(), 60000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (run.timedOut)
        return run;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}
