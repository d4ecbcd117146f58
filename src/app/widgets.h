#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

namespace zolvent::app {

// A label that answers clicks and double clicks (the large "Seleziona Progetto corrente").
// It takes the focus with Tab, and Enter or Space count as a click.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);
Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A grid over a model that fetches its rows a page at a time: Ctrl+End goes to the last
// row of the whole model, not of the part fetched so far. Tab leaves the grid.
class RecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

// Draws a frame around the current cell of a grid that has the focus, also when whole rows
// are selected: the cell that Space and F2 act on stays visible.
class CurrentCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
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

// No button of `window` is a default button: Enter in a field or a grid clicks nothing.
void noDefaultButtons(QWidget* window);

// F10 opens the menu bar from the keyboard, as Alt does.
void menuBarOnF10(QWidget* window, QMenuBar* bar);

// The background picture of the windows, Picture/Rettangolo.jpg of the program folder; a
// null pixmap when the picture is missing.
QPixmap backgroundPicture(const QString& programFolder);

// Draws `picture` stretched over `widget` (nothing for a null picture).
void paintBackground(QWidget* widget, const QPixmap& picture);

// Centres a top-level window on its screen.
void centreOnScreen(QWidget* window);

} // namespace zolvent::app
