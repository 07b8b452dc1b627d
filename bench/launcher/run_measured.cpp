// run_measured PROGRAM [ARGS...]: runs the program with its output thrown away and prints, on
// standard output, one line "EXIT SECONDS PEAK_KIB": its exit code (-1 when it did not exit, a
// signal ended it or it could not be started), the seconds from its start to its end, and its
// peak resident size as wait4 reports it.
//
// Linux carries a process's high-water mark of resident memory across exec, and a child made by
// fork or vfork starts from its parent's. A child started from a large benchmark process therefore
// never reads below that process's size; started from this small program, it reads its own.
// So this program uses nothing but the C library, and is linked statically.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: run_measured PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  int exitCode = -1;
  long peakKiB = 0;
  const double start = Now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ) == 0) {
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do {
      waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid) {
      if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
      peakKiB = usage.ru_maxrss;
    }
  }
  const double seconds = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  std::printf("%d %.9f %ld\n", exitCode, seconds, peakKiB);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
