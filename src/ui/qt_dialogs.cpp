// Qt's message box, input dialog and file dialog, with the texts of a Russian desktop.
#include "ui/qt_dialogs.h"

#include "platform/report/document.h"
#include "platform/files/programs.h"
#include "platform/report/preview/preview_window.h"
#include "ui/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

QWidget* activeParent()
{
    return QApplication::activeWindow();
}

std::optional<QString> runFileDialog(QFileDialog& dialog, const QString& acceptText)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, acceptText);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QtDialogs::QtDialogs(const QString& title) : title_(title) {}

void QtDialogs::message(const QString& text, MessageKind kind)
{
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical};
    QMessageBox box(icons[int(kind)], title_, text, QMessageBox::NoButton, activeParent());
    box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    box.exec();
}

Answer QtDialogs::ask(const QString& question, AskButtons buttons)
{
    QMessageBox box(QMessageBox::Question, title_, question, QMessageBox::NoButton, activeParent());
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton* cancel = nullptr;
    if (buttons == AskButtons::YesNoCancel) {
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(no);
    }
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no || !cancel)
        return Answer::No;
    return Answer::Cancel;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& value)
{
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("ОК"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& filter, const QString& folder)
{
    QFileDialog dialog(activeParent(), caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, QStringLiteral("Открыть"));
}

std::optional<QString> QtDialogs::saveFile(const QString& caption, const QString& filter, const QString& folder)
{
    QFileDialog dialog(activeParent(), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(dialog, QStringLiteral("Сохранить"));
}

std::optional<QString> QtDialogs::pickFolder(const QString& caption, const QString& folder)
{
    QFileDialog dialog(activeParent(), caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog, QStringLiteral("Выбрать"));
}

ModalResult QtDialogs::runModal(Window& window)
{
    window.beginModalRun();
    QEventLoop loop;
    QObject::connect(&window, &Window::modalRunEnded, &loop, &QEventLoop::quit);
    window.show();
    // In front of the window it was opened from, which may have been raised since the run's window was last shown.
    window.raise();
    window.activateWindow();
    if (window.isVisible())
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(&window, &Window::modalRunEnded, &loop, nullptr);
    return window.endModalRun();
}

void QtDialogs::preview(const report::Document& document)
{
    report::showPreview(document, QApplication::activeWindow());
}

void QtDialogs::showFile(const QString& path, const QString& unopened)
{
    files::openDocument(path, [this, unopened] { message(unopened, MessageKind::Information); });
}

std::optional<FontChoice> QtDialogs::chooseFont(const FontChoice& current)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont(current.family, current.pointSize), activeParent(),
                                              QStringLiteral("Шрифт"));
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSize()};
}

} // namespace ui
