// Holds the lock file named by its argument until its standard input closes.

#include "util/repository_lock.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    zolvent::util::RepositoryLock lock(QString::fromLocal8Bit(argv[1]));
    std::puts("ready");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
