// Helpers for window tests: scripted dialogs that fail the running test, a PNG of a window rendered
// offscreen, and typing of any text (Cyrillic included) into a widget.
#pragma once

#include "ui/scripted_dialogs.h"

#include <QString>
#include <QVariant>
#include <ostream>

class QWidget;

// Readable values in test failure messages.
QT_BEGIN_NAMESPACE
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << '"' << s.toStdString() << '"';
}
inline std::ostream& operator<<(std::ostream& os, const QVariant& v)
{
    return os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
QT_END_NAMESPACE

namespace testsupport {

// Scripted dialogs whose unexpected prompts and unused answers are failures of the current test.
class TestDialogs : public ui::ScriptedDialogs {
public:
    TestDialogs();

    // Each message also opens a modal box that takes the focus until it is closed, as a message box on the screen
    // does: what the window does when its focus leaves for the box runs as it runs for the user. Once the box is
    // closed, the window that was active is again, as soon as the events waiting then have run.
    void setBoxesTakeFocus(bool on) { boxesTakeFocus_ = on; }
    void message(const QString& text, ui::MessageKind kind) override;

private:
    bool boxesTakeFocus_ = false;
};

// Renders the widget (shown or not) offscreen and saves it as PNG; returns false when it could not be saved.
bool saveWindowPng(QWidget& widget, const QString& path);

// Types the text into the widget key by key, as a user would; QTest::keyClicks cannot send non-Latin-1 text.
void typeText(QWidget* widget, const QString& text);

} // namespace testsupport
