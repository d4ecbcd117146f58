#include "qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace zolvent::app {

namespace {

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

QString screenText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QtUi::QtUi() = default;

QtUi::~QtUi() {
    delete progress_;
    while (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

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

bool QtUi::ask(const QString& text, core::Icon icon, const QString& title, bool defaultYes) {
    QMessageBox box(boxIcon(icon), title, screenText(text), QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtUi::input(const QString& prompt, const QString& title,
                                   const QString& initial) {
    bool ok = false;
    const QString s =
        QInputDialog::getText(owner(), title, screenText(prompt), QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<QString> QtUi::chooseFile(const QString& title, const QString& filter,
                                        const QString& initial) {
    // The remembered file opens the dialog in its folder with that file proposed.
    const QString s =
        QFileDialog::getOpenFileName(owner(), title, initial, filter, nullptr,
                                     QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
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

void QtUi::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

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

void QtUi::open(const QString& pathOrUrl) {
    const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl)
                                                               : QUrl::fromLocalFile(pathOrUrl);
    QDesktopServices::openUrl(url);
}

void BarProgressUi::progress(int value, int maximum) {
    if (bar_) {
        bar_->setMaximum(std::max(maximum, 1));
        bar_->setValue(maximum <= 0 ? 0 : std::min(value, maximum));
    }
    inner_.processEvents();
}

} // namespace zolvent::app
