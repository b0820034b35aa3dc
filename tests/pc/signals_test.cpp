// The end signals only note the request. Each case runs in a child process, as a caught
// signal stays noted for the rest of the process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "pc/signals.h"

TEST(Signals, HangupTerminateAndInterruptAreNotedAndEndNothingThemselves) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "no processes to fork in the browser";
#endif
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CatchEndSignals();
      bool before = EndSignalled();
      raise(sig);
      _exit(!before && EndSignalled() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << strsignal(sig) << " ended the process itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(sig);
  }
}
