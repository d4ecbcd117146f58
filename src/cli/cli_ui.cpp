/*
 * Implements the terminal side of the Ui. Messages and questions go to stdout, errors go to
 * stderr, and a single progress line on stderr is rewritten in place. print() closes any open
 * progress line first, so text never lands on a line that a later "\r" would overwrite.
 * progress(), phase(), phaseDone() and showProgress() share the step, total and display state. A
 * phase lasts until phase() is called with another name or progress() gets a maximum of 0 or less.
 */
#include "cli_ui.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace zolvent::cli {

namespace {
// Only converts CRLF to LF. Lone line breaks stay in the text.
QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Brackets appear only for a non-blank title, but the title is printed untrimmed.
QString titled(const QString& title, const QString& text) {
    return title.trimmed().isEmpty() ? oneLine(text)
                                     : u'[' + title + QStringLiteral("] ") + oneLine(text);
}
} // namespace

void CliUi::print(FILE* stream, const QString& text) {
    endProgress();
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void CliUi::endProgress() {
    if (lineOpen_) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        lineOpen_ = false;
    }
}

void CliUi::message(const QString& text, core::Icon icon, const QString& title) {
    // In quiet mode, critical messages are the only ones still printed.
    const bool critical = icon == core::Icon::Critical;
    if (quiet && !critical)
        return;
    if (!critical) {
        print(stdout, titled(title, text));
        return;
    }
    // One prefix for every error, whatever title its box would have.
    QString body = oneLine(text);
    // The prefixes are stripped in order, so "Errore: Errore - x" loses both.
    for (const QString& word : {QStringLiteral("Errore: "), QStringLiteral("Errore - ")}) {
        if (body.startsWith(word))
            body = body.mid(word.size());
    }
    const QString t = title.trimmed();
    // The title is kept only if it carries at least two word characters in a row and is not the
    // generic word. For example, title "Copia" with text "Errore: file mancante" prints "[Errore]
    // Copia - file mancante".
    if (!t.isEmpty() && t != u"Errore" && t.contains(QRegularExpression(QStringLiteral("\\w{2}"))))
        body = t + QStringLiteral(" - ") + body;
    print(stderr, QString::fromLatin1(kErrorPrefix) + body);
}

bool CliUi::ask(const QString& text, core::Icon, const QString& title, bool defaultYes) {
    const QString question = titled(title, text);
    // A forced answer takes priority over the terminal. It is echoed with the question unless
    // quiet is set.
    if (forcedAnswer) {
        if (!quiet)
            print(stdout,
                  question + (*forcedAnswer ? QStringLiteral(" -> Sì") : QStringLiteral(" -> No")));
        return *forcedAnswer;
    }
    // Prompts only when both stdin and stdout are terminals. An unrecognised answer repeats the
    // prompt, while end of input or an empty line takes the default.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        for (;;) {
            endProgress();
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
            // Both Italian and English affirmatives are accepted after lowercasing.
            if (a == u"s" || a == u"si" || a == u"sì" || a == u"y" || a == u"yes")
                return true;
            if (a == u"n" || a == u"no")
                return false;
        }
    }
    if (!quiet)
        print(stdout,
              question + (defaultYes ? QStringLiteral(" -> Sì") : QStringLiteral(" -> No")));
    return defaultYes;
}

std::optional<QString> CliUi::input(const QString& prompt, const QString& title,
                                    const QString& initial) {
    // A forced answer also suppresses the prompt, and the initial value is returned.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !forcedAnswer) {
        endProgress();
        const QByteArray bytes =
            (titled(title, prompt) + QStringLiteral(" [") + initial + QStringLiteral("] "))
                .toLocal8Bit();
        std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        std::string line;
        // End of input returns no value, which cancels the input. An empty line keeps the initial
        // value, and any other text is returned untrimmed.
        if (!std::getline(std::cin, line))
            return std::nullopt;
        const QString a = QString::fromLocal8Bit(line);
        return a.isEmpty() ? initial : a;
    }
    return initial;
}

void CliUi::progress(int value, int maximum) {
    // Before resetting, a phase that stopped short is shown with its full total. Clearing phase_
    // means later progress without phase() shows "Avanzamento".
    if (maximum <= 0) {
        // The phase is over: the next one starts its own line and count.
        if (lineOpen_ && total_ > 0 && steps_ < total_) {
            steps_ = total_; // a phase that ends is complete
            showProgress();
        }
        endProgress();
        lastValue_ = 0;
        steps_ = 0;
        shown_ = -1;
        phase_.clear();
        total_ = 0;
        counted_ = false;
        return;
    }
    // In a counted phase only phaseDone() moves the count, so the bar's values are ignored.
    if (counted_)
        return;
    // A bar that starts again from 0 keeps counting: the line shows the steps done in
    // the phase, which never go back.
    if (value >= lastValue_)
        steps_ += value - lastValue_;
    else
        steps_ += value + 1;
    // For example, with last value 98 and new value 2, steps_ grows by 3, covering 0, 1 and 2.
    lastValue_ = value;
    showProgress();
}

void CliUi::phase(const QString& name, long long total, bool counted) {
    // A repeated name is a no-op, so callers can announce the same phase on every record without
    // resetting its count.
    if (name == phase_)
        return;
    if (lineOpen_ && total_ > 0 && steps_ < total_) {
        steps_ = total_;
        showProgress();
    }
    endProgress();
    phase_ = name;
    total_ = total;
    counted_ = counted;
    steps_ = 0;
    lastValue_ = 0;
    // Setting shown_ to -1 forces the new phase's first line to be drawn even at 0.
    shown_ = -1;
    showProgress();
}

void CliUi::phaseDone(long long done) {
    // Taking the maximum keeps the displayed count from going back.
    steps_ = std::max(steps_, done);
    showProgress();
}

void CliUi::showProgress() {
    const long long done = total_ > 0 ? std::min(steps_, total_) : steps_;
    // Nothing is drawn when quiet is set, when stderr is not a terminal, when the count is
    // unchanged, or when an unnamed phase is still at 0.
    if (quiet || !isatty(STDERR_FILENO) || done == shown_ || (phase_.isEmpty() && done == 0))
        return;
    shown_ = done;
    const QString name = phase_.isEmpty() ? QStringLiteral("Avanzamento") : phase_;
    QString line;
    if (total_ > 0)
        line = QStringLiteral("\r%1: %2 di %3").arg(name).arg(done).arg(total_);
    else if (counted_)
        line = QStringLiteral("\r%1...").arg(name); // a phase with no count of its own
    else
        line = QStringLiteral("\r%1: %2").arg(name).arg(done);
    // The line has no trailing newline, so lineOpen_ tells endProgress() to add one before other
    // output.
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
    lineOpen_ = true;
}

void CliUi::open(const QString& pathOrUrl) {
    // The path is always printed. xdg-open is started, detached and unchecked, only when it is
    // found and a display variable is set.
    print(stdout, QStringLiteral("[Apri] ") + pathOrUrl);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() &&
        (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")))
        QProcess::startDetached(opener, {pathOrUrl});
}

} // namespace zolvent::cli
