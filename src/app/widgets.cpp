#include "widgets.h"

#include "core/program_folder.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace zolvent::app {

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        isEnabled())
        Q_EMIT clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (isEnabled())
        Q_EMIT doubleClicked();
}

void DoubleClickLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

QPixmap backgroundPicture(const QString& programFolder) {
    const QString file = core::joinPath(programFolder, u"Picture/Rettangolo.jpg");
    return QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
}

void paintBackground(QWidget* widget, const QPixmap& picture) {
    if (picture.isNull())
        return;
    QPainter painter(widget);
    painter.drawPixmap(widget->rect(), picture);
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace zolvent::app
