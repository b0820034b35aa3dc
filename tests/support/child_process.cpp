// Forked children for the tests that mount file systems or change user.
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace session {

static int FailuresSoFar() {
  const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int i = 0; i < r->total_part_count(); i++) n += r->GetTestPartResult(i).failed();
  return n;
}

ChildResult RunInChild(const std::function<void(int)>& fn) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {-1, "pipe"};
  // Text still buffered here would be copied by the fork and printed a second time when the child
  // flushes.
  std::fflush(stdout);
  // The child inherits the failures recorded so far, so only a rise counts: 2 before and 3 after
  // gives exit code 1.
  int failures = FailuresSoFar();
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(120);  // a hung session is a failure, not a hung test run
    fn(pipeFds[1]);
    std::fflush(stdout);
    _exit(FailuresSoFar() > failures ? 1 : 0);
  }
  // The parent's own write end must go first, or the read loop would never see end of file.
  // Reading comes before waitpid so that a child writing a long reason cannot block on a full
  // pipe.
  close(pipeFds[1]);
  std::string reason;
  char buf[256];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) reason.append(buf, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, reason};
}

ChildResult RunInFreshFolder(const std::function<void(const std::string&, int)>& fn) {
  char tmpl[] = "/tmp/ansimal-child-XXXXXX";
  if (!mkdtemp(tmpl)) return {-1, "mkdtemp"};
  // mkdtemp makes the folder for its owner alone; a child that has changed user must still get in.
  chmod(tmpl, 0755);
  std::string base = tmpl;
  std::filesystem::create_directory(base + "/mnt");
  ChildResult r = RunInChild([&](int reasonFd) { fn(base, reasonFd); });
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return r;
}

void Refuse(int reasonFd, const char* step) {
  std::string reason = std::string(step) + ": " + std::strerror(errno);
  (void)!write(reasonFd, reason.data(), reason.size());
  std::fflush(stdout);
  _exit(CouldNotIsolate);
}

void PrivateMounts(int reasonFd) {
  if (unshare(CLONE_NEWNS) != 0) Refuse(reasonFd, "unshare(CLONE_NEWNS)");
  // A new namespace starts with copies of the host's mounts, which may still pass changes on to
  // it; marking the whole tree private stops that.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    Refuse(reasonFd, "private mounts");
}

// The user changes last, because giving up root also gives up the right to set groups.
void BecomeUser(int reasonFd, uid_t user, gid_t group, const std::vector<gid_t>& groups) {
  if (setgroups(groups.size(), groups.data()) != 0) Refuse(reasonFd, "setgroups");
  if (setgid(group) != 0) Refuse(reasonFd, "setgid");
  if (setuid(user) != 0) Refuse(reasonFd, "setuid");
}

}  // namespace session
