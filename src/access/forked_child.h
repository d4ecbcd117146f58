#pragma once

// Work run in a copy of this process (fork without exec) under a time and memory limit:
// a crash, a loop or a runaway allocation there ends the copy, never the program. Nothing has
// to be loaded again, so it costs far less than starting a program. Only a process with one
// thread may do it (a lock another thread held would stay held in the copy): the caller asks
// canForkChild() and starts a program otherwise.

#include <QByteArray>

#include <cstddef>
#include <functional>

namespace zolvent::access {

struct ChildLimits {
    int timeoutMs = 10000;  // wall-clock time; CPU time is limited to the same, rounded up
    qint64 memoryBytes = 0; // address space beyond what this process has mapped already
};

enum class ChildEnd {
    Finished,   // exit code 0: `bytes` is the whole answer
    Failed,     // a crash, a kill, an exception or another exit code
    NotPassed,  // the answer could not go through the pipe (a failed write or read there)
    TimedOut,   // killed at the deadline
    NotStarted, // no pipe or no process
};

// The exit status of a reading child whose answer could not be written to its pipe.
inline constexpr int kAnswerNotPassed = 4;

struct ChildResult {
    ChildEnd end = ChildEnd::NotStarted;
    QByteArray bytes;
};

// Hands the work a sink; what the work writes to it is the answer.
using ChildWork = std::function<void(const std::function<void(const char*, std::size_t)>&)>;

// Sets the limits of a child process on itself: `limits.memoryBytes` (64 MB at least) of address
// space beyond `alreadyMapped`, CPU seconds as many as the wall-clock limit (rounded up), no
// core file, files of 64 MB at most. Async-signal-safe: also for a child between fork and exec.
void limitThisProcess(const ChildLimits& limits, qint64 alreadyMapped = 0);

bool canForkChild();
ChildResult runForkedChild(const ChildWork& work, const ChildLimits& limits);

} // namespace zolvent::access
