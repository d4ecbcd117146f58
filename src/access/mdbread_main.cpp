// zolvent-mdbread: reads an Access file and writes what it found on standard output
// (request.h). The program runs it as a child process under a time and memory limit when it
// cannot run a copy of itself, so that a file that makes libmdb crash or loop takes only this
// process down.
//
//   zolvent-mdbread catalogue FILE
//   zolvent-mdbread rows FILE TABLE FIRST COUNT
//
// Exit code 0 with the answer; 2 for a usage error; kAnswerNotPassed when the answer could
// not be written out whole. A crash or a kill means a damaged file.

#include "access/forked_child.h"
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
    // An answer that could not be passed on whole ends with its own status: the file is fine.
    bool written = true;
    engine::answerRequest(args, [&written](const char* data, std::size_t size) {
        if (written && std::fwrite(data, 1, size, stdout) != size)
            written = false;
    });
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        written = false;
    return written ? 0 : zolvent::access::kAnswerNotPassed;
}
