// Window base: lifecycle, handler dispatch and modal runs.
#include "ui/window.h"

#include "ui/workstation.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ui {

Window::Window(Workstation& workstation, const QString& name, const QString& caption)
    : ws(workstation)
{
    setObjectName(name);
    setWindowTitle(caption);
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

void showFailure(Dialogs& dialogs, const QString& failure)
{
    if (failure.isEmpty())
        return;
    try {
        dialogs.message(failure, MessageKind::Error);
    } catch (...) {
        // Nothing is left to tell the user with; the window must stay usable all the same.
    }
}

} // namespace

bool Window::dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        showFailure(dialogs(), currentFailure());
    }
    return false;
}

void Window::showCurrentFailure()
{
    showFailure(dialogs(), currentFailure());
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

void Window::setVisible(bool visible)
{
    const bool wasVisible = isVisible();
    if (visible && !wasVisible)
        dispatch([this] { FormShow(); });
    QWidget::setVisible(visible);
    if (!visible && wasVisible) {
        dispatch([this] { FormHide(); });
        if (inModalRun_) {
            if (modalResult_ == ModalResult::None)
                modalResult_ = ModalResult::Cancel;
            emit modalRunEnded();
        }
    }
}

void Window::closeEvent(QCloseEvent* event)
{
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
    if (inModalRun_ && result != ModalResult::None)
        hide();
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
    inModalRun_ = false;
    setWindowModality(Qt::NonModal);
    if (modalResult_ == ModalResult::None)
        modalResult_ = ModalResult::Cancel;
    return modalResult_;
}

} // namespace ui
