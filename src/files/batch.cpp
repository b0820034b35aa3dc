// Workers are forked from the caller, so each has its own copy of the program's state (the
// planes, the framebuffer) and converts without locks; only the counter of the next item and
// the count of failures sit in memory they share.
#include "files/batch.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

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

static void Work(Shared& shared, size_t count, BatchItem item, BatchFinish finish) {
  for (size_t i; (i = shared.next.fetch_add(1)) < count;) shared.failed.fetch_add(item(i));
  shared.failed.fetch_add(finish());
}

static size_t RunHere(size_t count, BatchItem item, BatchFinish finish) {
  size_t failed = 0;
  for (size_t i = 0; i < count; i++) failed += item(i);
  return failed + finish();
}

size_t RunBatch(size_t count, int jobs, BatchItem item, BatchFinish finish) {
  size_t workers = jobs < 1 ? 1 : static_cast<size_t>(jobs);
  if (workers > count) workers = count;
  if (workers <= 1) return RunHere(count, item, finish);
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return RunHere(count, item, finish);
  Shared* shared = new (memory) Shared{{0}, {0}};
  std::fflush(nullptr);  // nothing buffered is written twice
  std::vector<pid_t> pids;
  for (size_t k = 0; k < workers; k++) {
    pid_t pid = fork();
    if (pid == 0) {
      Work(*shared, count, item, finish);
      std::fflush(nullptr);
      _exit(0);
    }
    if (pid > 0) pids.push_back(pid);
  }
  if (pids.empty()) Work(*shared, count, item, finish);  // no worker could be started: do it here
  size_t lost = 0;
  for (pid_t pid : pids) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "ansimal-convert: a worker ended before its files were done\n");
      lost++;
    }
  }
  size_t failed = shared->failed.load() + lost;
  munmap(memory, sizeof(Shared));
  return failed;
}
