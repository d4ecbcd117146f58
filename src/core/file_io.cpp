#include "file_io.h"

#include "error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolvent::core {

namespace {

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void writeFailed(const QString& path, const QString& why) {
    throw IoError(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, why));
}

[[noreturn]] void readFailed(const QString& path, const QString& why) {
    throw IoError(QStringLiteral("Impossibile leggere il file %1: %2").arg(path, why));
}

// A descriptor closed when it goes out of scope, unless released.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; the error of close() (a delayed write error on some file systems) counts.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, qsizetype size, int& err) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Forces a folder's entries (a rename just made in it) to disk. File systems that cannot
// sync a folder say EINVAL; that is no failure of ours.
void syncFolder(const QByteArray& dir, const QString& target) {
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    Fd guard(fd);
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        writeFailed(target, systemError(errno));
}

QString temporaryName(const QString& dir, const QString& name) {
    return dir + QStringLiteral("/.") + name + u'.' +
           QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16) +
           QString::fromUtf16(kTemporarySuffix);
}

// One replacement in progress: the temporary file, written piece by piece, then committed.
class Replacement {
public:
    Replacement(const QString& path, Durability durability, Replace replace)
        : path_(path), durability_(durability), replace_(replace) {
        // A symbolic link keeps pointing where it did: the file it names is replaced.
        QString target = path;
        const QFileInfo link(path);
        if (link.isSymLink() && !link.symLinkTarget().isEmpty())
            target = link.symLinkTarget();
        const QFileInfo info(target);
        dir_ = QFile::encodeName(info.absolutePath());
        target_ = QFile::encodeName(info.absoluteFilePath());

        struct stat old {};
        const bool exists = ::stat(target_.constData(), &old) == 0;
        if (!exists && errno != ENOENT)
            writeFailed(path_, systemError(errno));
        if (exists && S_ISDIR(old.st_mode))
            writeFailed(path_, QStringLiteral("è una cartella"));
        if (exists && replace_ == Replace::Never)
            writeFailed(path_, QStringLiteral("il file esiste già e non viene sostituito"));
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temp_ = QFile::encodeName(temporaryName(info.absolutePath(), info.fileName()));
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt > 20))
                writeFailed(path_, systemError(errno));
        }
        // A replaced file keeps its permissions.
        if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0)
            fail(errno);
    }
    ~Replacement() {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temp_.constData());
        }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void write(const char* data, qsizetype size) {
        int err = 0;
        if (!writeAll(fd_, data, size, err))
            fail(err);
    }

    void commit() {
        if (durability_ == Durability::Synced && ::fsync(fd_) != 0)
            fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            const int e = errno;
            ::unlink(temp_.constData());
            writeFailed(path_, systemError(e));
        }
        int rc = 0;
        if (replace_ == Replace::Never) {
            // A hard link fails when the name exists (another program made it meanwhile).
            rc = ::link(temp_.constData(), target_.constData());
        } else {
            rc = std::rename(temp_.constData(), target_.constData());
        }
        const int e = errno;
        if (rc != 0 || replace_ == Replace::Never)
            ::unlink(temp_.constData());
        if (rc != 0)
            writeFailed(path_, replace_ == Replace::Never && e == EEXIST
                                   ? QStringLiteral("il file esiste già e non viene sostituito")
                                   : systemError(e));
        if (durability_ == Durability::Synced)
            syncFolder(dir_, path_);
    }

private:
    [[noreturn]] void fail(int err) {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        ::unlink(temp_.constData());
        writeFailed(path_, systemError(err));
    }

    QString path_;
    Durability durability_;
    Replace replace_;
    QByteArray dir_, target_, temp_;
    int fd_ = -1;
};

// Opens a file for reading; `size` gets its size when it is a regular file (else -1).
int openForReading(const QString& path, qint64& size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        readFailed(path, systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        readFailed(path, systemError(e));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        readFailed(path, QStringLiteral("è una cartella"));
    }
    size = S_ISREG(st.st_mode) ? static_cast<qint64>(st.st_size) : -1;
    return fd;
}

// Reads `fd` to its end, handing each piece to `sink`; a failed read raises IoError, and so
// does a regular file that ends before its size.
template <class F> void readPieces(const QString& path, int fd, qint64 size, F&& sink) {
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            readFailed(path, systemError(errno));
        }
        if (n == 0)
            break;
        sink(buffer, static_cast<qsizetype>(n));
        total += n;
    }
    if (size >= 0 && total < size)
        readFailed(path, QStringLiteral("letti %1 byte su %2").arg(total).arg(size));
}

} // namespace

void writeFileAtomic(const QString& path, const QByteArray& bytes, Durability durability,
                     Replace replace) {
    Replacement r(path, durability, replace);
    r.write(bytes.constData(), bytes.size());
    r.commit();
}

QByteArray readWholeFile(const QString& path) {
    qint64 size = -1;
    Fd file(openForReading(path, size));
    QByteArray bytes;
    if (size > 0)
        bytes.reserve(static_cast<qsizetype>(size));
    readPieces(path, file.get(), size,
               [&](const char* data, qsizetype n) { bytes.append(data, n); });
    return bytes;
}

void copyFileAtomic(const QString& from, const QString& to, Durability durability) {
    qint64 size = -1;
    Fd source(openForReading(from, size));
    Replacement r(to, durability, Replace::Always);
    readPieces(from, source.get(), size, [&](const char* data, qsizetype n) { r.write(data, n); });
    r.commit();
}

} // namespace zolvent::core
