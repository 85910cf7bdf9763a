// Window base: lifecycle, handler dispatch and modal runs.
#include "ui/window.h"

#include "platform/dbf/kept_files.h"
#include "platform/dbf/transaction.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace ui {

namespace {

// The grid or bound widget that `w` is part of (a cell editor is part of its grid), with the data source it shows.
std::pair<QWidget*, DataSource*> dataWidget(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* grid = qobject_cast<Grid*>(w))
            return {grid, grid->dataSource()};
        if (auto* link = w->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly))
            return {w, link->source()};
    }
    return {nullptr, nullptr};
}

bool canTakeFocus(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled();
}

// The grid or bound widget of the window holding a text the field of `source` refused, with the grid's cell that
// holds it; no widget when none does.
struct RefusedInput {
    QWidget* widget = nullptr;
    Grid* grid = nullptr;
    QModelIndex cell;
};

RefusedInput refusedInput(const QWidget& window, const DataSource& source)
{
    for (Grid* grid : window.findChildren<Grid*>()) {
        const int column = grid->dataSource() == &source ? grid->gridModel()->refusedColumn() : -1;
        if (column >= 0 && canTakeFocus(grid))
            return {grid, grid, grid->model()->index(source.currentRow(), column)};
    }
    for (FieldLink* link : window.findChildren<FieldLink*>())
        if (link->source() == &source && link->refused() && canTakeFocus(link->widget()))
            return {link->widget(), nullptr, {}};
    return {};
}

// The grid cell or bound widget of the window where the field `field` of the row of `source` is typed, the one the
// user was in last (`last`) where several show it; no widget when the window shows that field nowhere.
RefusedInput fieldInput(const QWidget& window, const DataSource& source, const QString& field, const QWidget* last)
{
    RefusedInput found;
    for (Grid* grid : window.findChildren<Grid*>()) {
        const int column = grid->dataSource() == &source ? grid->gridModel()->columnOf(field) : -1;
        if (column >= 0 && canTakeFocus(grid) && (!found.widget || grid == last))
            found = {grid, grid, grid->model()->index(source.currentRow(), column)};
    }
    for (FieldLink* link : window.findChildren<FieldLink*>())
        if (link->source() == &source && link->field().compare(field, Qt::CaseInsensitive) == 0 &&
            canTakeFocus(link->widget()) && (!found.widget || link->widget() == last))
            found = {link->widget(), nullptr, {}};
    return found;
}

// Where the row of `source` is typed when nothing tells which field: the grid showing it, on the row, else the
// first of its bound widgets that takes the keyboard.
RefusedInput rowInput(const QWidget& window, const DataSource& source)
{
    for (Grid* grid : window.findChildren<Grid*>())
        if (grid->dataSource() == &source && canTakeFocus(grid) && grid->model()->columnCount() > 0)
            return {grid, grid, grid->model()->index(source.currentRow(), std::max(0, grid->currentIndex().column()))};
    for (FieldLink* link : window.findChildren<FieldLink*>())
        if (link->source() == &source && canTakeFocus(link->widget()))
            return {link->widget(), nullptr, {}};
    return {};
}

} // namespace

Window::Window(Workstation& workstation, const QString& name, const QString& caption) : ws(workstation)
{
    setObjectName(name);
    setWindowTitle(caption);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            if (QWidget* input = dataWidget(now).first)
                lastInput_ = input;
    });
}

Window::~Window() = default;

Dialogs& Window::dialogs() const
{
    return ws.dialogs();
}

namespace {

// The text of the failure being handled; empty for Abort, whose message was shown already.
QString currentFailure()
{
    try {
        throw;
    } catch (const Abort&) {
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Непредвиденная ошибка");
    }
}

} // namespace

void showFailureBeingHandled(Dialogs& dialogs)
{
    // An operation the failure stopped and whose undoing the disk refused is told as not finished, with what refused.
    const QString unfinished = dbf::Transaction::takeUnfinished();
    const QString failure = unfinished.isEmpty() ? currentFailure() : unfinished;
    if (failure.isEmpty())
        return;
    try {
        dialogs.message(failure, MessageKind::Error);
    } catch (...) {
        return; // nothing is left to tell the user with; the window must stay usable all the same
    }
    // Shown: the file it kept beside another program's no longer waits to be told at the next start.
    try {
        throw;
    } catch (const dbf::KeptBesideRefusal& refusal) {
        refusal.told();
    } catch (...) {
    }
}

namespace {
// Handlers running in this thread, one inside another (a handler's write reaching a slot of a window).
thread_local int dispatchDepth = 0;
} // namespace

bool Window::dispatch(const std::function<void()>& handler)
{
    const QScopedValueRollback<int> nesting(dispatchDepth, dispatchDepth + 1);
    const QScopedValueRollback<Window*> running(ws.runningHandler_, this);
    const QScopedValueRollback<int> depth(handlerDepth_, handlerDepth_ + 1);
    bool done = true;
    try {
        handler();
    } catch (...) {
        showFailureBeingHandled(dialogs());
        done = false;
    }
    // An operation of the handler left unfinished whose failure the handler told itself: told once the outermost
    // handler is over (a handler inside it runs while the failure is on its way out).
    const QString unfinished = dispatchDepth == 1 ? dbf::Transaction::takeUnfinished() : QString();
    if (!unfinished.isEmpty()) {
        done = false;
        try {
            dialogs().message(unfinished, MessageKind::Error);
        } catch (...) {
        }
    }
    if (!done)
        returnToEdit();
    if (handlerDepth_ == 1)
        if (const QPointer<Window> owner = std::exchange(refusedRowOwner_, nullptr))
            handOverTo(*owner, std::exchange(refusedRecord_, nullptr));
    return done;
}

namespace {

// A refused text in a line edit is chosen, so that what is typed next replaces it, as a refused cell's next key does.
void chooseRefusedText(QWidget* refused)
{
    if (auto* edit = qobject_cast<QLineEdit*>(refused))
        edit->selectAll();
}

} // namespace

void Window::returnToEdit()
{
    if (!isVisible())
        return;
    QWidget* focus = focusWidget();
    const bool typing = focus && focus != this && focus->testAttribute(Qt::WA_InputMethodEnabled);
    for (DataSource* source : dataSources()) {
        if (!source->active() || !source->editing())
            continue;
        RefusedInput refused = refusedInput(*this, *source);
        if (refused.widget && focus && (focus == refused.widget || refused.widget->isAncestorOf(focus))) {
            // Already there (Enter, the window's close button): a grid puts its own cursor on the refused cell.
            chooseRefusedText(refused.widget);
            return;
        }
        // A check that refused the row named the field it lacks: the keyboard goes there, wherever it stood.
        if (!refused.widget && !source->refusedField().isEmpty())
            refused = fieldInput(*this, *source, source->refusedField(), lastInput_);
        QWidget* to = refused.widget;
        if (!to && !typing && canTakeFocus(lastInput_) && dataWidget(lastInput_).second == source)
            to = lastInput_;
        // The keyboard on a button or nowhere (the row was begun by a button, filled by a picker): to the row.
        if (!to && !typing) {
            refused = rowInput(*this, *source);
            to = refused.widget;
            refused.widget = nullptr; // no text of it was refused: it stays as it is
        }
        if (!to)
            continue;
        if (refused.grid && refused.cell.isValid())
            refused.grid->setCurrentIndex(refused.cell);
        to->setFocus(Qt::OtherFocusReason);
        chooseRefusedText(refused.widget);
        return;
    }
}

void Window::editRefusedBehind()
{
    // This window's own handlers return to the row themselves, once their refusal was shown (see dispatch).
    // Another window in front, or none for the moment (a box just closed, the window manager yet to activate the
    // next one): the keyboard is put on the row now, to be there when this window is active again.
    if (QApplication::activeWindow() != this)
        returnToEdit();
}

void Window::pickRefused(DataSource& record)
{
    Window* owner = nullptr;
    for (QObject* o = record.parent(); o && !owner; o = o->parent())
        owner = qobject_cast<Window*>(o);
    Window* picker = owner ? owner->ws.runningHandler() : nullptr;
    if (picker && picker != owner && owner->isVisible()) {
        picker->refusedRowOwner_ = owner;
        picker->refusedRecord_ = &record;
    }
}

void Window::handOverTo(Window& owner, DataSource* record)
{
    if (!owner.isVisible())
        return;
    if (this != ws.mainWindow())
        hide(); // a modal run ends with it, as "Выход" ends it
    owner.raise();
    owner.activateWindow();
    owner.returnToEdit();
    // Refused before anything was written (a lock another copy holds, a record it changed or removed): no edit to
    // return to, the keyboard goes to the record's row.
    if (!record || !record->active() || record->editing())
        return;
    const RefusedInput row = rowInput(owner, *record);
    QWidget* focus = owner.focusWidget();
    if (!row.widget || focus == row.widget || row.widget->isAncestorOf(focus))
        return;
    if (row.grid && row.cell.isValid())
        row.grid->setCurrentIndex(row.cell);
    row.widget->setFocus(Qt::OtherFocusReason);
}

void Window::showCurrentFailure()
{
    showFailureBeingHandled(dialogs());
}

void Window::create()
{
    if (created_)
        return;
    created_ = true;
    dispatch([this] { FormCreate(); });
}

void Window::keyPressEvent(QKeyEvent* event)
{
    if (closeOnEscape_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Window::storeEditsOnLeaving(DataSource& source)
{
    storedOnLeaving_.push_back(&source);
}

bool Window::storeEdits()
{
    for (const QPointer<DataSource>& source : storedOnLeaving_)
        if (source && !dispatch([&source] { source->settle(); }))
            return false;
    return true;
}

QList<DataSource*> Window::dataSources() const
{
    QList<DataSource*> sources;
    for (const QPointer<DataSource>& source : storedOnLeaving_)
        if (source)
            sources.append(source.get());
    for (DataSource* source : findChildren<DataSource*>())
        if (!sources.contains(source))
            sources.append(source);
    return sources;
}

void Window::cancelEdits()
{
    for (DataSource* source : dataSources())
        if (source->active() && source->editing())
            dispatch([source] { source->cancel(); });
}

namespace {

// The window the user worked in when this one opens: the one this window is shown over.
QWidget* workingWindow(const QWidget* self, const Workstation& ws)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != self && active->isVisible())
        return active;
    Window* main = ws.mainWindow();
    return main && main != self && main->isVisible() ? main : nullptr;
}

} // namespace

void Window::placeOnScreen()
{
    QWidget* over = workingWindow(this, ws);
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The size it gets back from the window manager, or keeps where none maximises it.
        if (!shownBefore_)
            setGeometry(available);
        return;
    }
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // The frame is known once the window was shown; until then the window manager adds its few pixels.
    const QSize frameExtra = frameGeometry().size() - size();
    resize(size().expandedTo(minimumSizeHint()).boundedTo(available.size() - frameExtra));
    if (shownBefore_ && pos() != placedAt_)
        return; // moved since: the user put it there
    QRect frame(QPoint(), frameGeometry().size().boundedTo(available.size()));
    frame.moveCenter((over ? over->frameGeometry() : available).center());
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    move(frame.topLeft());
    placedAt_ = pos();
}

// The window manager keeps a transient window in front of the window it belongs to, and a modal run lets the
// user work in the windows that belong to it; a window opened from elsewhere belongs to none.
void Window::stayInFrontOfOpener()
{
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener || opener == this) {
        QWidget* active = QApplication::activeWindow();
        const bool onTop = active && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        opener = onTop && active != this ? active : nullptr;
    }
    winId(); // the native window, whose transient parent is set
    windowHandle()->setTransientParent(opener ? opener->windowHandle() : nullptr);
}

void bringUp(Window* w)
{
    if (!w)
        return;
    if (w->isVisible())
        w->hide();
    w->show();
    w->raise();
    w->activateWindow();
}

bool Window::openerTookTyped()
{
    Window* opener = ws.runningHandler();
    if (!opener || opener == this || !opener->isVisible())
        return true;
    return opener->dispatch([opener] {
        for (DataSource* source : opener->findChildren<DataSource*>())
            if (source->active())
                source->takeTyped();
    });
}

void Window::setVisible(bool visible)
{
    const bool wasVisible = isVisible();
    if (!visible && wasVisible && !storeEdits())
        return; // the refusal was shown; the window stays with the row in edit
    if (visible && !wasVisible) {
        if (!openerTookTyped())
            return; // the refusal was shown; the keyboard is back on the text refused
        if (!dispatch([this] { FormShow(); }))
            return;
        for (DataSource* source : findChildren<DataSource*>())
            connect(source, &DataSource::editRefused, this, &Window::editRefusedBehind, Qt::UniqueConnection);
        if (isWindow()) {
            stayInFrontOfOpener();
            placeOnScreen();
        }
        shownBefore_ = true;
    }
    QWidget::setVisible(visible);
    if (!visible && wasVisible) {
        dispatch([this] { FormHide(); });
        cancelEdits();
        if (inModalRun_) {
            if (modalResult_ == ModalResult::None)
                modalResult_ = ModalResult::Cancel;
            emit modalRunEnded();
        }
    }
}

void Window::closeEvent(QCloseEvent* event)
{
    if (!storeEdits()) {
        event->ignore();
        return;
    }
    dispatch([this] { FormClose(); });
    event->accept();
    emit closed();
}

ModalResult Window::showModal()
{
    return dialogs().runModal(*this);
}

void Window::setModalResult(ModalResult result)
{
    modalResult_ = result;
    if (inModalRun_ && result != ModalResult::None) {
        hide();
        if (isVisible()) {
            // An edit refused to be stored (the refusal shown): the run goes on, the handler stops here.
            modalResult_ = ModalResult::None;
            throw Abort();
        }
    }
}

void Window::beginModalRun()
{
    if (isVisible())
        hide();
    modalResult_ = ModalResult::None;
    inModalRun_ = true;
    setWindowModality(Qt::ApplicationModal);
}

ModalResult Window::endModalRun()
{
    if (isVisible())
        hide();
    if (isVisible()) {
        // The run is over whatever the edit holds: it goes as closing the table would take it.
        cancelEdits();
        hide();
    }
    inModalRun_ = false;
    setWindowModality(Qt::NonModal);
    if (modalResult_ == ModalResult::None)
        modalResult_ = ModalResult::Cancel;
    return modalResult_;
}

} // namespace ui
