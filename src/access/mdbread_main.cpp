// zolvent-mdbread: reads an Access file and writes what it found on standard output
// (request.h). The program runs it as a child process under a time and memory limit when it
// cannot run a copy of itself, so that a file that makes libmdb crash or loop takes only this
// process down.
//
//   zolvent-mdbread catalogue FILE
//   zolvent-mdbread rows FILE TABLE FIRST COUNT
//
// Exit code 0 with the answer; 2 for a usage error. A crash or a kill means a damaged file.

#include "access/request.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace zolvent::access;
    engine::prepareReaderProcess();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!engine::validRequest(args)) {
        std::fprintf(stderr, "uso: zolvent-mdbread catalogue FILE | rows FILE TABLE FIRST COUNT\n");
        return 2;
    }
    engine::answerRequest(
        args, [](const char* data, std::size_t size) { std::fwrite(data, 1, size, stdout); });
    std::fflush(stdout);
    return 0;
}
