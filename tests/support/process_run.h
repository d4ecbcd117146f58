#pragma once

// Runs a program to its end for a test: starts it, waits, kills it when it overruns and says how
// it ended. Every test that runs a program (zolvent, node, the mdb tools, xmllint) goes through
// this one function.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace zolvent::tests {

struct ProcessOptions {
    int timeoutMs = 60000;
    // Standard error into standard output, in the order written (then `err` stays empty).
    bool mergeChannels = false;
    // Added to the test's own environment.
    QProcessEnvironment extraEnvironment = {};
};

struct ProcessRun {
    QString command;   // program and arguments, for messages
    QString failure;   // empty when the program ended by itself; otherwise why it did not
    int exitCode = -1; // -1 unless it ended by itself
    QByteArray out;
    QByteArray err;

    bool finished() const { return failure.isEmpty(); }
    QString text() const { return QString::fromLocal8Bit(out); }
    QString errText() const { return QString::fromLocal8Bit(err); }
    // The command, how it ended and what it wrote: the message of a failed expectation.
    std::string report() const {
        return (command + u'\n' +
                (finished() ? QStringLiteral("exit code %1").arg(exitCode) : failure) + u'\n' +
                text() + errText())
            .toStdString();
    }
};

inline ProcessRun runProcess(const QString& program, const QStringList& args,
                             const ProcessOptions& options = {}) {
    ProcessRun r;
    r.command = (QStringList{program} + args).join(u' ');
    QProcess p;
    if (options.mergeChannels)
        p.setProcessChannelMode(QProcess::MergedChannels);
    if (!options.extraEnvironment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(options.extraEnvironment);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForStarted(options.timeoutMs)) {
        r.failure = QStringLiteral("did not start: ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.failure = QStringLiteral("did not finish within %1 s").arg(options.timeoutMs / 1000);
    } else if (p.exitStatus() != QProcess::NormalExit) {
        r.failure = QStringLiteral("crashed");
    } else {
        r.exitCode = p.exitCode();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace zolvent::tests
