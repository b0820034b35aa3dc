// Workers are forked from the caller, so each has its own copy of the program's state (the
// planes, the framebuffer) and converts without locks; only the counter of the next item and
// the count of failures sit in memory they share. An end signal stops every process after its
// item in flight; a worker whose caller dies outright dies with it.
#include "files/batch.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "pc/signals.h"

namespace {
struct Shared {
  std::atomic<size_t> next;    // the next item a worker takes
  std::atomic<size_t> failed;  // items that failed so far
};
}  // namespace

int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

// An end signal is taken between items: the one in flight is finished and its output placed
// by finish, so it is whole or, if it failed, gone.
static void Work(Shared& shared, size_t count, BatchItem item, BatchFinish finish) {
  for (size_t i; !EndSignalled() && (i = shared.next.fetch_add(1)) < count;) shared.failed.fetch_add(item(i));
  shared.failed.fetch_add(finish());
}

// The items no process took, said once when an end signal stopped the batch.
static size_t Untaken(size_t count, size_t next) {
  size_t left = next < count ? count - next : 0;
  if (EndSignalled() && left > 0)
    std::fprintf(stderr, "ansimal-convert: stopped by a signal, %zu of %zu files not converted\n", left, count);
  return left;
}

static size_t RunHere(size_t count, BatchItem item, BatchFinish finish) {
  Shared shared{{0}, {0}};
  CatchEndSignals();
  Work(shared, count, item, finish);
  return shared.failed.load() + Untaken(count, shared.next.load());
}

// A worker dies with its caller: a caller killed outright leaves nobody to wait for the
// workers, and they would go on writing. A caller gone before the worker could ask is that too.
static void DieWithCaller(pid_t caller) {
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != caller) _exit(1);
}

// Waits for every worker; an end signal that reached only this process goes on to them.
static size_t WaitForWorkers(const std::vector<pid_t>& pids) {
  size_t lost = 0;
  bool passedOn = false;
  for (pid_t pid : pids) {
    int status = 0;
    for (;;) {
      if (EndSignalled() && !passedOn) {
        for (pid_t worker : pids) kill(worker, SIGTERM);
        passedOn = true;
      }
      if (waitpid(pid, &status, 0) >= 0 || errno != EINTR) break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "ansimal-convert: a worker ended before its files were done\n");
      lost++;
    }
  }
  return lost;
}

size_t RunBatch(size_t count, int jobs, BatchItem item, BatchFinish finish) {
  size_t workers = jobs < 1 ? 1 : static_cast<size_t>(jobs);
  if (workers > count) workers = count;
  if (workers <= 1) return RunHere(count, item, finish);
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return RunHere(count, item, finish);
  Shared* shared = new (memory) Shared{{0}, {0}};
  std::fflush(nullptr);  // nothing buffered is written twice
  CatchEndSignals(true);  // a signal while waiting for the workers is passed on at once
  pid_t caller = getpid();
  std::vector<pid_t> pids;
  for (size_t k = 0; k < workers && !EndSignalled(); k++) {
    pid_t pid = fork();
    if (pid == 0) {
      DieWithCaller(caller);
      CatchEndSignals();  // the worker's reads and writes go on through a signal
      Work(*shared, count, item, finish);
      std::fflush(nullptr);
      _exit(0);
    }
    if (pid > 0) pids.push_back(pid);
  }
  if (pids.empty()) Work(*shared, count, item, finish);  // no worker could be started: do it here
  size_t lost = WaitForWorkers(pids);
  size_t failed = shared->failed.load() + lost + Untaken(count, shared->next.load());
  munmap(memory, sizeof(Shared));
  return failed;
}
