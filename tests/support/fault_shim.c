// A preloaded library that makes one call of one kind fail, as a failing disk would:
//
//   ZOLVENT_FAULT_CALL   write | fsync | close | rename | link | read
//   ZOLVENT_FAULT_AT     the position (1 = the first call) of the call that fails; 0 or unset:
//                        none fails, the calls are only counted
//   ZOLVENT_FAULT_ERRNO  the error it fails with: EIO (default), ENOSPC or EFBIG
//   ZOLVENT_FAULT_COUNT  a file that receives, at the end, how many such calls were made
//
// Only calls on regular files count (write, pwrite, fsync, fdatasync, close, read, pread);
// rename and link count every call. The process that loaded the library first is the one
// measured: programs it starts (exec) see the variables but neither count nor fail, while a
// child made by fork goes on with the parent's count.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static char kind[16];
static long failAt;
static int failErrno = EIO;
static long calls;
static int active;
static pid_t owner;

static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off_t);
static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_pread64)(int, void*, size_t, off_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_close)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_link)(const char*, const char*);

static void resolve(void) {
    *(void**)&real_write = dlsym(RTLD_NEXT, "write");
    *(void**)&real_pwrite64 = dlsym(RTLD_NEXT, "pwrite64");
    *(void**)&real_read = dlsym(RTLD_NEXT, "read");
    *(void**)&real_pread64 = dlsym(RTLD_NEXT, "pread64");
    *(void**)&real_fsync = dlsym(RTLD_NEXT, "fsync");
    *(void**)&real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
    *(void**)&real_close = dlsym(RTLD_NEXT, "close");
    *(void**)&real_rename = dlsym(RTLD_NEXT, "rename");
    *(void**)&real_link = dlsym(RTLD_NEXT, "link");
}

__attribute__((constructor)) static void start(void) {
    resolve();
    const char* k = getenv("ZOLVENT_FAULT_CALL");
    if (!k || getenv("ZOLVENT_FAULT_OWNER"))
        return; // not asked, or a program started by the measured one
    char pid[32];
    snprintf(pid, sizeof pid, "%ld", (long)getpid());
    setenv("ZOLVENT_FAULT_OWNER", pid, 1);
    strncpy(kind, k, sizeof kind - 1);
    const char* at = getenv("ZOLVENT_FAULT_AT");
    failAt = at ? atol(at) : 0;
    const char* e = getenv("ZOLVENT_FAULT_ERRNO");
    if (e && strcmp(e, "ENOSPC") == 0)
        failErrno = ENOSPC;
    else if (e && strcmp(e, "EFBIG") == 0)
        failErrno = EFBIG;
    owner = getpid();
    active = 1;
}

__attribute__((destructor)) static void finish(void) {
    const char* file = getenv("ZOLVENT_FAULT_COUNT");
    if (!active || !file || getpid() != owner)
        return;
    active = 0;
    FILE* f = fopen(file, "w");
    if (f) {
        fprintf(f, "%ld\n", calls);
        fclose(f);
    }
}

static int regular(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Whether this call (of kind `k`, on a regular file when `fd` >= 0) is the one that fails.
static int fails(const char* k, int fd) {
    if (!active || strcmp(kind, k) != 0 || (fd >= 0 && !regular(fd)))
        return 0;
    ++calls;
    if (failAt > 0 && calls == failAt) {
        errno = failErrno;
        return 1;
    }
    return 0;
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (!real_write)
        resolve();
    if (fails("write", fd))
        return -1;
    return real_write(fd, buf, n);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
    if (!real_pwrite64)
        resolve();
    if (fails("write", fd))
        return -1;
    return real_pwrite64(fd, buf, n, off);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    return pwrite64(fd, buf, n, off);
}

ssize_t read(int fd, void* buf, size_t n) {
    if (!real_read)
        resolve();
    if (fails("read", fd))
        return -1;
    return real_read(fd, buf, n);
}

ssize_t pread64(int fd, void* buf, size_t n, off_t off) {
    if (!real_pread64)
        resolve();
    if (fails("read", fd))
        return -1;
    return real_pread64(fd, buf, n, off);
}

ssize_t pread(int fd, void* buf, size_t n, off_t off) {
    return pread64(fd, buf, n, off);
}

int fsync(int fd) {
    if (!real_fsync)
        resolve();
    if (fails("fsync", fd))
        return -1;
    return real_fsync(fd);
}

int fdatasync(int fd) {
    if (!real_fdatasync)
        resolve();
    if (fails("fsync", fd))
        return -1;
    return real_fdatasync(fd);
}

int close(int fd) {
    if (!real_close)
        resolve();
    if (fails("close", fd)) {
        // The descriptor is gone all the same, as after a close that reports a delayed error.
        const int err = errno;
        real_close(fd);
        errno = err;
        return -1;
    }
    return real_close(fd);
}

int rename(const char* from, const char* to) {
    if (!real_rename)
        resolve();
    if (fails("rename", -1))
        return -1;
    return real_rename(from, to);
}

int link(const char* from, const char* to) {
    if (!real_link)
        resolve();
    if (fails("link", -1))
        return -1;
    return real_link(from, to);
}
