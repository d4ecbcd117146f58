#include "cli_ui.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace zolvent::cli {

namespace {
void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
} // namespace

void CliUi::message(const QString& text, core::Icon icon, const QString& title) {
    const bool critical = icon == core::Icon::Critical;
    if (critical)
        ++criticals_;
    if (quiet && !critical)
        return;
    print(critical ? stderr : stdout, u'[' + title + QStringLiteral("] ") + oneLine(text));
}

bool CliUi::ask(const QString& text, core::Icon, const QString& title, bool defaultYes) {
    const QString question = u'[' + title + QStringLiteral("] ") + oneLine(text);
    if (forcedAnswer) {
        if (!quiet)
            print(stdout,
                  question + (*forcedAnswer ? QStringLiteral(" -> Si") : QStringLiteral(" -> No")));
        return *forcedAnswer;
    }
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        for (;;) {
            const QString prompt =
                question + (defaultYes ? QStringLiteral(" [S/n] ") : QStringLiteral(" [s/N] "));
            const QByteArray bytes = prompt.toLocal8Bit();
            std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
            std::fflush(stdout);
            std::string line;
            if (!std::getline(std::cin, line))
                return defaultYes;
            const QString a = QString::fromLocal8Bit(line).trimmed().toLower();
            if (a.isEmpty())
                return defaultYes;
            if (a == u"s" || a == u"si" || a == u"sì" || a == u"y" || a == u"yes")
                return true;
            if (a == u"n" || a == u"no")
                return false;
        }
    }
    if (!quiet)
        print(stdout,
              question + (defaultYes ? QStringLiteral(" -> Si") : QStringLiteral(" -> No")));
    return defaultYes;
}

std::optional<QString> CliUi::input(const QString& prompt, const QString& title,
                                    const QString& initial) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !forcedAnswer) {
        const QByteArray bytes = (u'[' + title + QStringLiteral("] ") + prompt +
                                  QStringLiteral(" [") + initial + QStringLiteral("] "))
                                     .toLocal8Bit();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        const QString a = QString::fromLocal8Bit(line);
        return a.isEmpty() ? initial : a;
    }
    return initial;
}

void CliUi::progress(int value, int maximum) {
    if (quiet || maximum <= 0 || !isatty(STDERR_FILENO))
        return;
    const int percent = static_cast<int>(100LL * value / maximum);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%3d%%", percent);
    if (value >= maximum) {
        std::fputc('\n', stderr);
        lastPercent_ = -1;
    }
    std::fflush(stderr);
}

void CliUi::open(const QString& pathOrUrl) {
    print(stdout, QStringLiteral("[Apri] ") + pathOrUrl);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() &&
        (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")))
        QProcess::startDetached(opener, {pathOrUrl});
}

} // namespace zolvent::cli
