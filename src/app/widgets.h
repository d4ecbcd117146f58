#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace zolvent::app {

// A label that answers clicks and double clicks (the large "Seleziona Progetto corrente").
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A line edit that reports a double click.
class DoubleClickLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The background picture of the windows, Picture/Rettangolo.jpg of the program folder; a
// null pixmap when the picture is missing.
QPixmap backgroundPicture(const QString& programFolder);

// Draws `picture` stretched over `widget` (nothing for a null picture).
void paintBackground(QWidget* widget, const QPixmap& picture);

// Centres a top-level window on its screen.
void centreOnScreen(QWidget* window);

} // namespace zolvent::app
