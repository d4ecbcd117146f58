/*
 * Widget pieces shared by the windows. A focusable label emits clicked from the mouse or the
 * keyboard. A record grid installs its own delegate, which frames the current cell, and its cursor
 * moves fetch the rest of a model that fills a page at a time. A line edit reports double clicks.
 * Free helpers strip default buttons, bind F10 to the menu bar, load and stretch the background
 * picture and centre a window. The pieces do not depend on each other.
 */
#include "widgets.h"

#include "core/program_folder.h"

#include <algorithm>

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace zolvent::app {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // StrongFocus lets Tab and clicks give the label the focus, which keyPressEvent and the focus
    // frame in paintEvent rely on.
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The key is accepted whether or not the signal is emitted, so Enter or Space goes no
        // further up to the window.
        if (isEnabled())
            Q_EMIT clicked();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // QLabel draws no focus indicator of its own; the style's focus rectangle is drawn over the
    // text only while the label has the focus.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {
    // Without tab-key navigation, Tab moves the focus out of the grid instead of from cell to
    // cell.
    setTabKeyNavigation(false);
    // The grid is the delegate's parent, so the delegate is deleted with the grid.
    setItemDelegate(new CurrentCellDelegate(this));
}

void CurrentCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only the current index of a focused view gets a frame; every other cell stays as the base
    // delegate painted it.
    if (!view || !view->hasFocus() || view->currentIndex() != index)
        return;
    // Dark on the light rows, light on the highlighted ones: seen on either.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    QPen pen(selected ? option.palette.color(QPalette::HighlightedText)
                      : option.palette.color(QPalette::Highlight));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The rect shrinks by 1 at the top left and 2 at the bottom right, so the 2-pixel pen stays
    // inside the cell: a 100x20 cell at 0,0 is framed at 1,1 with size 97x17.
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    // save and restore keep this pen and the empty brush from reaching the next cell painted.
    painter->restore();
}

QModelIndex RecordGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QAbstractItemModel* m = model();
    // All rows are fetched for Ctrl+End, and for Page Down when the current row is the last one
    // fetched, e.g. row 99 of 100 fetched rows.
    const bool toEnd = m && ((action == MoveEnd && (modifiers & Qt::ControlModifier)) ||
                             (action == MovePageDown && currentIndex().row() >= m->rowCount() - 1));
    if (toEnd) {
        // Fetching goes on until the model reports nothing more, so rowCount is then the model's
        // full count.
        while (m->canFetchMore({}))
            m->fetchMore({});
        // Ctrl+End goes to the last row in the current column, or column 0 when there is no
        // current index (column -1). Page Down falls through to QTableView with the extra rows in
        // place.
        if (action == MoveEnd && m->rowCount() > 0)
            return m->index(m->rowCount() - 1, std::max(currentIndex().column(), 0));
    }
    return QTableView::moveCursor(action, modifiers);
}

void noDefaultButtons(QWidget* window) {
    // findChildren searches recursively, so buttons in nested widgets are included; only buttons
    // that exist at the time of the call are changed.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void menuBarOnF10(QWidget* window, QMenuBar* bar) {
    // The shortcut is a child of window, so it is deleted with that window.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    // Using bar as the context object drops the connection when the bar is destroyed.
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        // The first menu opens; the arrows go on from there, as after Alt and a letter.
        for (QAction* a : bar->actions()) {
            // Hidden, disabled and menu-less actions are skipped; when none qualifies, F10 does
            // nothing.
            if (a->menu() && a->isVisible() && a->isEnabled()) {
                bar->setActiveAction(a);
                return;
            }
        }
    });
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label, so a press dragged
    // out and released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        isEnabled())
        Q_EMIT clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    // Qt sends a release after the first press and after the double click, so a double click also
    // emits clicked twice.
    if (isEnabled())
        Q_EMIT doubleClicked();
}

void DoubleClickLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handling, which selects a word, runs first, then the signal is emitted whether or
    // not the edit is enabled.
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

QPixmap backgroundPicture(const QString& programFolder) {
    const QString file = core::joinPath(programFolder, u"Picture/Rettangolo.jpg");
    // Checking that the file exists first makes a missing picture a plain null pixmap.
    return QFileInfo::exists(file) ? QPixmap(file) : QPixmap();
}

void paintBackground(QWidget* widget, const QPixmap& picture) {
    if (picture.isNull())
        return;
    QPainter painter(widget);
    // The picture is scaled to the widget's rect without keeping its aspect ratio. A QPainter on a
    // widget works only inside its paintEvent, so this is meant to be called from there.
    painter.drawPixmap(widget->rect(), picture);
}

void centreOnScreen(QWidget* window) {
    // The primary screen stands in before the window has a screen; with no screen at all the
    // window is not moved.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry includes the title bar and borders, so the whole window is centred in the
    // available area of the screen.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace zolvent::app
