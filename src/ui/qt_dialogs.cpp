// Qt's message box, input dialog and file dialog, with the texts of a Russian desktop.
#include "ui/qt_dialogs.h"

#include "platform/report/document.h"
#include "platform/files/programs.h"
#include "platform/report/preview/preview_window.h"
#include "ui/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace ui {

namespace {

// A box belongs to the window the user works in: the innermost one running modally when there is one (a box parented
// to another, which the window manager may have activated meanwhile, would open beneath a modal window kept on top),
// else the active window.
QWidget* activeParent()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return QApplication::activeWindow();
}

// A box over a window kept on top is kept on top too, so it never opens beneath it.
void keepAbove(QWidget& box, QWidget* parent)
{
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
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

// The suffix of the files a name filter shows when it shows one kind alone ("Документ PDF (*.pdf)": "pdf"); empty for
// several kinds or any file.
QString soleSuffix(const QString& nameFilter)
{
    static const QRegularExpression sole(QStringLiteral("\\(\\*\\.([^*?\\[\\] ()]+)\\)$"));
    const QRegularExpressionMatch m = sole.match(nameFilter.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// A save dialog that gives a name typed without the suffix of the kind of file chosen that suffix ("order902" and
// "x.2024" become "order902.pdf" and "x.2024.pdf"; "x.PDF" stays as typed), so the desktop opens the file by its kind;
// before it replaces a file of the name so made it asks as Qt asks of a typed one.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The name to save under, once accepted.
    QString chosen() const { return suffixed_.isEmpty() ? selectedFiles().value(0) : suffixed_; }

    void accept() override
    {
        const QStringList typed = selectedFiles();
        const QString suffix = soleSuffix(selectedNameFilter());
        if (typed.size() != 1 || suffix.isEmpty() || QFileInfo(typed[0]).isDir() ||
            typed[0].endsWith(u'.' + suffix, Qt::CaseInsensitive))
            return QFileDialog::accept();
        const QString suffixed = typed[0] + u'.' + suffix;
        if (QFileInfo::exists(suffixed) &&
            QMessageBox::warning(
                this, windowTitle(),
                QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(suffixed).fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        suffixed_ = suffixed;
        QDialog::accept();
    }

private:
    QString suffixed_;
};

} // namespace

QtDialogs::QtDialogs(const QString& title) : title_(title) {}

void QtDialogs::message(const QString& text, MessageKind kind)
{
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical};
    QWidget* parent = activeParent();
    QMessageBox box(icons[int(kind)], title_, text, QMessageBox::NoButton, parent);
    keepAbove(box, parent);
    box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    box.exec();
}

Answer QtDialogs::ask(const QString& question, AskButtons buttons)
{
    QWidget* parent = activeParent();
    QMessageBox box(QMessageBox::Question, title_, question, QMessageBox::NoButton, parent);
    keepAbove(box, parent);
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
    QWidget* parent = activeParent();
    QInputDialog dialog(parent);
    keepAbove(dialog, parent);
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
    SaveDialog dialog(activeParent(), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!runFileDialog(dialog, QStringLiteral("Сохранить")))
        return std::nullopt;
    return dialog.chosen();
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
    report::PreviewHooks hooks;
    hooks.askPdfPath = [this](QWidget*) {
        return saveFile(QStringLiteral("Сохранить отчет"), QStringLiteral("Документ PDF (*.pdf)"), QString())
            .value_or(QString());
    };
    report::showPreview(document, activeParent(), std::move(hooks));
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
