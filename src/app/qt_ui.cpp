/*
 * Implements the core::Ui calls with Qt widgets: messages, yes/no and yes/no/cancel questions with
 * Italian captions, text input, file and folder choosers, the wait cursor and a progress dialog.
 * Each dialog is parented to owner() and shows its text as plain text with CRLF turned into LF.
 * qtFileFilters turns pipe-separated filter strings into Qt name filters. BarProgressUi draws
 * progress on its own bar and hands event processing to inner_.
 */
#include "qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>

namespace zolvent::app {

namespace {

// Icon::None, and any value not listed, gives a box with no icon.
QMessageBox::Icon boxIcon(core::Icon icon) {
    switch (icon) {
    case core::Icon::Critical:
        return QMessageBox::Critical;
    case core::Icon::Question:
        return QMessageBox::Question;
    case core::Icon::Exclamation:
        return QMessageBox::Warning;
    case core::Icon::Information:
        return QMessageBox::Information;
    case core::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// Only CRLF pairs are changed: "a\r\nb" becomes "a\nb", and a lone "\r" is kept.
QString screenText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QtUi::QtUi() = default;

// Deletes an open progress dialog and pops the override cursor once for each unmatched
// setBusy(true), so the wait cursor does not outlive the object.
QtUi::~QtUi() {
    delete progress_;
    while (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

// The active modal widget comes first, so a box stacks above an open modal dialog. The result may
// be null when no window is active.
QWidget* QtUi::owner() const {
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

void QtUi::message(const QString& text, core::Icon icon, const QString& title) {
    QMessageBox box(boxIcon(icon), title, screenText(text), QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Esc always answers No, whatever the default button is.
bool QtUi::ask(const QString& text, core::Icon icon, const QString& title, bool defaultYes) {
    QMessageBox box(boxIcon(icon), title, screenText(text), QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Esc, closing the box and any other result give nullopt.
std::optional<bool> QtUi::askOrCancel(const QString& text, core::Icon icon, const QString& title,
                                      bool defaultYes) {
    QMessageBox box(boxIcon(icon), title, screenText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Annulla"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    default:
        return std::nullopt;
    }
}

// Cancelling gives nullopt, while accepting an empty field gives an empty string.
std::optional<QString> QtUi::input(const QString& prompt, const QString& title,
                                   const QString& initial) {
    bool ok = false;
    const QString s =
        QInputDialog::getText(owner(), title, screenText(prompt), QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

// Text without "|" is split on ";;" as Qt filters. Otherwise parts alternate between description
// and patterns. For example, "Access (*.mdb)|*.mdb|Tutti|*.*" gives "Access (*.mdb *.accdb)" and
// "Tutti (*)".
QStringList qtFileFilters(const QString& filter) {
    if (!filter.contains(u'|'))
        return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(u'|');
    QStringList out;
    QStringList seen; // the pattern sets already offered, in lower case
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A last description without its patterns names them itself ("*.mdb").
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : description;
        QStringList patterns;
        for (QString p : patternText.split(u';', Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*");
            if (!p.isEmpty() && !patterns.contains(p, Qt::CaseInsensitive))
                patterns << p;
        }
        if (patterns.isEmpty())
            continue;
        const bool access = patterns.contains(QStringLiteral("*.mdb"), Qt::CaseInsensitive);
        if (access && !patterns.contains(QStringLiteral("*.accdb"), Qt::CaseInsensitive))
            patterns << QStringLiteral("*.accdb");
        // Qt reads the patterns from the parentheses at the end of the description.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        description.remove(trailing);
        // An empty description, or one that is only patterns, gets a generic name.
        if (description.isEmpty() || description.startsWith(u'*'))
            description = access ? QStringLiteral("Database Access") : QStringLiteral("File");
        // Filters are treated as duplicates only when they have the same patterns in the same
        // order, ignoring case.
        const QString key = patterns.join(u' ').toLower();
        if (seen.contains(key))
            continue;
        seen << key;
        out << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

// The first filter that offers *.accdb is preselected. Returns nullopt on cancel, and otherwise
// the path with native separators.
std::optional<QString> QtUi::chooseFile(const QString& title, const QString& filter,
                                        const QString& initial) {
    QFileDialog dialog(owner(), title);
    dialog.setObjectName(QStringLiteral("ApriFile"));
    dialog.setOptions(QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Names written on Windows come in any case (NORTHWIND.MDB).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = qtFileFilters(filter);
    dialog.setNameFilters(filters);
    for (const QString& f : filters) {
        if (f.contains(QStringLiteral("*.accdb"))) {
            dialog.selectNameFilter(f);
            break;
        }
    }
    // The remembered file opens the dialog in its folder with that file proposed.
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        if (info.isDir()) {
            dialog.setDirectory(initial);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString s = dialog.selectedFiles().front();
    if (s.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(s);
}

std::optional<QString> QtUi::chooseFolder(const QString& title, const QString& initial) {
    const QString s = QFileDialog::getExistingDirectory(
        owner(), title, initial, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (s.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(s);
}

// Calls nest: each true pushes one wait cursor, and each false pops one. A false with nothing
// pushed is ignored.
void QtUi::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

// A maximum of zero or less, or a value that reaches the maximum, deletes the dialog. The dialog
// appears only when the work lasts past 300 ms. It has no cancel button, and auto close and reset
// are off, so only these deletes remove it. For example, value 12 with maximum 10 shows 10 and
// then deletes the dialog.
void QtUi::progress(int value, int maximum) {
    if (maximum <= 0) {
        delete progress_;
        return;
    }
    if (!progress_) {
        progress_ = new QProgressDialog(owner());
        progress_->setWindowTitle(QStringLiteral("Zolvent"));
        progress_->setCancelButton(nullptr);
        progress_->setMinimumDuration(300);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setMaximum(maximum);
    progress_->setValue(std::min(value, maximum));
    if (value >= maximum)
        delete progress_;
}

void QtUi::processEvents() {
    QApplication::processEvents();
}

// Text containing "://" is opened as a URL, and anything else as a local file path.
void QtUi::open(const QString& pathOrUrl) {
    const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl)
                                                               : QUrl::fromLocalFile(pathOrUrl);
    QDesktopServices::openUrl(url);
}

// Loads Qt's own Italian strings, such as standard buttons and file dialog texts, from Qt's
// translations folder. Returns null when no file is found. The translator is owned by the
// application object.
QTranslator* installItalianTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

// The bar's maximum is at least 1, and the bar is hidden when maximum is zero or less. Events are
// processed through inner_ even when there is no bar.
void BarProgressUi::progress(int value, int maximum) {
    if (bar_) {
        bar_->setMaximum(std::max(maximum, 1));
        bar_->setValue(maximum <= 0 ? 0 : std::min(value, maximum));
        bar_->setVisible(maximum > 0);
    }
    inner_.processEvents();
}

} // namespace zolvent::app
