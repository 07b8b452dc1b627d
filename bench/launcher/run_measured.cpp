// run_measured PROGRAM [ARGS...]: runs the program with its output thrown away and prints, on
// standard output, one line "EXIT SECONDS PEAK_KIB": its exit code (-1 when it did not exit, a
// signal ended it or it could not be started), the seconds from its exec to its end, and its
// peak resident size as wait4 reports it.
//
// Linux carries a process's high-water mark of resident memory across exec, and a child made by
// fork or vfork starts from its parent's. A child started from a large benchmark process therefore
// never reads below that process's size; started from this small program, it reads its own.
// So this program uses nothing but the C library, and is linked statically.
//
// The clock starts in the child, once it runs, right before its exec: making the process (the
// clone) is this program's work, and a new process first waits for the scheduler to give it a
// processor, behind another process on a busy machine (milliseconds at times) or on one woken
// from idle. Neither is the measured program's own. The clock stops when wait4 returns, once the
// program has exited and its parent knows it, as a shell would.

#include <fcntl.h>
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

// Written by the child, which shares this program's memory until its exec (vfork).
volatile double gStart = 0;
volatile int gExecError = 0;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: run_measured PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) {
    std::perror("run_measured: /dev/null");
    return 2;
  }
  int exitCode = -1;
  long peakKiB = 0;
  double end = 0;
  const pid_t pid = vfork();
  if (pid == 0) {
    // Only what is safe between vfork and exec: descriptors, the clock, the exec itself.
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    gStart = Now();
    execve(argv[1], argv + 1, environ);
    gExecError = errno;
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do {
      waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    end = Now();
    if (waited == pid && gExecError == 0) {
      if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
      peakKiB = usage.ru_maxrss;
    }
  }
  close(devNull);
  std::printf("%d %.9f %ld\n", exitCode, pid > 0 ? end - gStart : 0.0, peakKiB);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
