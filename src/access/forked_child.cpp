#include "access/forked_child.h"

#include <QElapsedTimer>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace zolvent::access {

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;

// Bytes of address space this process has mapped (the first number of statm, in pages).
qint64 mappedBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f)
        return 0;
    long long pages = 0;
    if (std::fscanf(f, "%lld", &pages) != 1)
        pages = 0;
    std::fclose(f);
    return qint64(pages) * sysconf(_SC_PAGESIZE);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

[[noreturn]] void runChild(int out, const ChildWork& work, const ChildLimits& limits,
                           qint64 alreadyMapped) {
    // Whatever the program does with these signals, here they end the copy.
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGXCPU, SIGXFSZ,
                        SIGTERM, SIGINT, SIGHUP})
        ::signal(s, SIG_DFL);
    limitThisProcess(limits, alreadyMapped);
    // The program's terminal and files are not the copy's: anything printed goes nowhere.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    bool written = true;
    try {
        work([&](const char* data, std::size_t size) {
            if (written && !writeAll(out, data, size))
                written = false;
        });
    } catch (...) {
        _exit(3);
    }
    _exit(written ? 0 : kAnswerNotPassed);
}

} // namespace

void limitThisProcess(const ChildLimits& limits, qint64 alreadyMapped) {
    const rlim_t memory =
        rlim_t(alreadyMapped + std::max<qint64>(limits.memoryBytes, qint64(64) << 20));
    const rlimit as{memory, memory};
    setrlimit(RLIMIT_AS, &as);
    const rlim_t seconds = rlim_t(std::max(1, (limits.timeoutMs + 999) / 1000));
    const rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    // A loop of the library that prints without end stops here rather than filling a disk.
    const rlimit fileSize{rlim_t(64) << 20, rlim_t(64) << 20};
    setrlimit(RLIMIT_FSIZE, &fileSize);
}

bool canForkChild() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    int threads = 0;
    while (const dirent* e = ::readdir(tasks))
        if (e->d_name[0] != '.')
            ++threads;
    ::closedir(tasks);
    return threads == 1;
}

ChildResult runForkedChild(const ChildWork& work, const ChildLimits& limits) {
    ChildResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const qint64 alreadyMapped = mappedBytes();
    std::fflush(nullptr); // nothing buffered here is written twice by the copy
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], work, limits, alreadyMapped);
    }
    ::close(fds[1]);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool readFailed = false;
    for (;;) {
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            readFailed = true;
            break;
        }
        if (ready == 0) {
            timedOut = true;
            break;
        }
        const qsizetype at = result.bytes.size();
        if (result.bytes.capacity() - at < kReadChunk)
            result.bytes.reserve(std::max(2 * result.bytes.capacity(), at + kReadChunk));
        result.bytes.resize(at + kReadChunk);
        const ssize_t n = ::read(fds[0], result.bytes.data() + at, std::size_t(kReadChunk));
        result.bytes.resize(at + std::max<qsizetype>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readFailed = true;
            break;
        }
        if (n == 0)
            break; // the copy has ended
    }
    ::close(fds[0]);
    if (timedOut || readFailed)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        result.end = ChildEnd::TimedOut;
    else if (!readFailed && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.end = ChildEnd::Finished;
    else if (readFailed || (WIFEXITED(status) && WEXITSTATUS(status) == kAnswerNotPassed))
        result.end = ChildEnd::NotPassed;
    else
        result.end = ChildEnd::Failed;
    if (result.end != ChildEnd::Finished)
        result.bytes.clear();
    return result;
}

} // namespace zolvent::access
