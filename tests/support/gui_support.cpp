// Window test helpers.
#include "support/gui_support.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

TestDialogs::TestDialogs()
    : ui::ScriptedDialogs([](const QString& failure) { ADD_FAILURE() << failure.toStdString(); })
{
}

void TestDialogs::message(const QString& text, ui::MessageKind kind)
{
    ScriptedDialogs::message(text, kind);
    if (!boxesTakeFocus_)
        return;
    const QPointer<QWidget> active = QApplication::activeWindow();
    QDialog box(active);
    box.setModal(true);
    QTimer::singleShot(0, &box, [&box] {
        QApplication::setActiveWindow(&box);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        box.accept();
    });
    box.exec();
    // A window manager makes the window that was active active again only after the box is gone: what closing the
    // box set off runs with no window active.
    QApplication::setActiveWindow(nullptr);
    QTimer::singleShot(0, qApp, [active] {
        if (active && active->isVisible())
            QApplication::setActiveWindow(active);
    });
}

bool saveWindowPng(QWidget& widget, const QString& path)
{
    widget.ensurePolished();
    if (!widget.isVisible()) {
        // A hidden window has not been laid out yet: size it as showing it would.
        if (QLayout* layout = widget.layout())
            layout->activate();
        if (widget.size().isEmpty() || !widget.testAttribute(Qt::WA_Resized))
            widget.resize(widget.sizeHint().expandedTo(widget.minimumSizeHint()));
    }
    // Pictures may go to a folder no test has made yet on a clean build.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return widget.grab().save(path, "PNG");
}

void typeText(QWidget* widget, const QString& text)
{
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    for (QChar ch : text) {
        const QString one(ch);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

} // namespace testsupport
