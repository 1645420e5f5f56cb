// showtool's one way to run a program: what a finished run hands back, the message when the
// program is missing, and the signal cleanup killing the children still running (only those)
// before it removes unfinished files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/showtool/core/error.h"
#include "tools/showtool/system/child_process.h"
#include "tools/showtool/system/output.h"
#include "tools/showtool/system/signal_cleanup.h"

namespace {

using showtool::runTool;
using showtool::ToolRun;

TEST(ShowtoolChildProcess, ARunHandsBackItsStatusOutputLinesAndFirstMessage) {
  std::vector<std::string> lines;
  const ToolRun run = runTool(
      {"sh", "-c", "echo one; echo two; printf '\\n[mp3 @ 0x55d0c1e2f480] bad frame\\nlater\\n' >&2; exit 3"},
      [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "one\ntwo\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(run.firstError, "bad frame");

  EXPECT_EQ(runTool({"sh", "-c", "kill -TERM $$"}).status, 128 + SIGTERM);
  // Its input is empty, not showtool's own.
  EXPECT_EQ(runTool({"sh", "-c", "wc -c"}).output, "0\n");
}

TEST(ShowtoolChildProcess, AMissingProgramIsOneLineNamingIt) {
  try {
    runTool({"showtool-no-such-program"});
    FAIL() << "started a program that does not exist";
  } catch (const showtool::ToolError& error) {
    EXPECT_STREQ(error.what(), "showtool-no-such-program not found: install ffmpeg or put it on PATH");
  }
}

TEST(ShowtoolChildProcess, ASignalKillsTheChildrenStillRunningAfterOthersEnded) {
  char folder[] = "/tmp/showtool-child-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string output = std::string(folder) + "/out.txt";
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // The long child holds the pipe's write end: the pipe reads as ended once it is dead.
  EXPECT_EXIT(
      {
        showtool::installCleanupOnSignals();
        // Nothing of the death test's own may outlive this process in the long child.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        showtool::startChild({"sleep", "600"}, {.out = fds[1], .err = quiet});
        showtool::AtomicOutput unfinished(output);
        runTool({"true"});  // a run that ends forgets its own child, not the one still running
        kill(getpid(), SIGTERM);
        pause();
      },
      testing::KilledBySignal(SIGTERM), "interrupted by SIGTERM; unfinished files removed");
  close(fds[1]);
  pollfd ended{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&ended, 1, 30'000), 1) << "the long child outlived showtool";
  char byte;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
  close(fds[0]);
  EXPECT_EQ(rmdir(folder), 0) << "an unfinished file stayed";
}

}  // namespace
