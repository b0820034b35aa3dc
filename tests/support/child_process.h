// Test steps that must not touch the test process itself: a forked child whose own mount
// namespace, user and group are thrown away with it. Its checks report there, its exit code here.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace session {

constexpr int CouldNotIsolate = 77;  // exit code of a child that found no means for its case

struct ChildResult {
  int code;            // exit code; -1 when it died of a signal
  std::string reason;  // why it could not isolate itself
};

// Runs fn in a forked child, which gets 120 s; the result is 1 when fn added a failure there.
// fn may write a reason to the descriptor it is given and _exit(CouldNotIsolate).
ChildResult RunInChild(const std::function<void(int reasonFd)>& fn);
// RunInChild with a fresh folder below /tmp, open to every user and holding an empty "mnt";
// the folder goes when the child has ended.
ChildResult RunInFreshFolder(const std::function<void(const std::string& base, int reasonFd)>& fn);
// Inside the child: writes why a step failed (with errno's text) and exits with CouldNotIsolate.
[[noreturn]] void Refuse(int reasonFd, const char* step);
// Inside the child: a mount namespace of its own whose mounts do not reach the host.
void PrivateMounts(int reasonFd);
// Inside the child: the given user with these groups from now on, for good.
void BecomeUser(int reasonFd, uid_t user, gid_t group, const std::vector<gid_t>& groups);

}  // namespace session
