// The runner's time per request as the tests pay it: one page of a generated site requested
// through AspSite (no HTTP), median of RUNS requests after one warm-up request.
//
// Usage: bench_preview_runner SITE_FOLDER ACCESS_FILE PAGE [RUNS]

#include "asp_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zolvent::aspengine;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_preview_runner SITE ACCESS_FILE PAGE [RUNS]\n");
        return 2;
    }
    const QString page = QString::fromLocal8Bit(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 20;
    try {
        AspSite site(QString::fromLocal8Bit(argv[1]));
        site.loadAccess(QString::fromLocal8Bit(argv[2]));
        site.get(page);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const AspResponse r = site.get(page);
            ms.push_back(t.nsecsElapsed() / 1e6);
            if (!r.ok()) {
                std::fprintf(stderr, "%s: %s\n", argv[3], qPrintable(r.error));
                return 1;
            }
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%.1f\n", ms[ms.size() / 2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
