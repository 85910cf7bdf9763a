// The report preview window.
#include "platform/report/preview/preview_window.h"

#include "platform/report/render.h"
#include "platform/report/rows.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Shows a laid-out document one page at a time and sends the same document to a printer or a PDF
// file. Buttons, shortcuts and the zoom list change the page or the zoom through showPage and
// setZoom, which end in refresh, where the shown image is drawn anew. File and printer dialogs and
// error messages go through hooks, with standard dialogs for those the caller leaves empty. The
// steps below must stay in ascending order, since the first and last are also the limits of the
// zoom.
const double zoomSteps[] = {0.5, 0.7, 0.75, 1.0, 1.25, 1.5, 2.0};

PreviewHooks withDefaults(PreviewHooks hooks, int pageCount)
{
    if (!hooks.askPdfPath)
        hooks.askPdfPath = [](QWidget* parent) {
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчет"), QString(),
                                                QStringLiteral("Документ PDF (*.pdf)"));
        };
    if (!hooks.askPrinter)
        hooks.askPrinter = [pageCount](QPrinter& printer, QWidget* parent) {
            QPrintDialog dialog(&printer, parent);
            // Keeps the range the user can enter within the pages of the document; print() reads
            // it back from the printer.
            dialog.setMinMax(1, pageCount);
            dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
            return dialog.exec() == QDialog::Accepted;
        };
    if (!hooks.showError)
        hooks.showError = [](QWidget* parent, const QString& message) {
            QMessageBox::warning(parent, QStringLiteral("Ошибка"), message);
        };
    return hooks;
}

} // namespace

// The page count is read from doc_ because `doc` has been moved from by then. This needs doc_ to
// be initialised before hooks_, which the order of their declarations in the class decides, not
// the order written here.
PreviewWindow::PreviewWindow(Document doc, QWidget* parent, PreviewHooks hooks)
    : QDialog(parent), doc_(std::move(doc)), hooks_(withDefaults(std::move(hooks), int(doc_.pages.size())))
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("Просмотр отчета") : doc_.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Most of a page, within the free area of the screen it opens on; the frame the window manager adds is kept
    // apart, so the buttons of the window stay on the screen.
    const QSize frame(20, 50);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With a free area of 1366 by 728 the window becomes 900 by 678: the width is within the
    // limit, the height is cut to 728 - 50.
    resize(screen ? QSize(900, 1000).boundedTo(screen->availableGeometry().size() - frame) : QSize(900, 1000));

    // Made before the first button, since addButton puts each one on this bar; the order of the
    // calls is the order on screen.
    toolBar_ = new QToolBar(this);
    connect(addButton("firstPage", "<<", Qt::CTRL | Qt::Key_Home), &QToolButton::clicked, this, [this] { showPage(0); });
    // No check for the first page is needed here, nor for the last one below: showPage brings the
    // index back into range.
    connect(addButton("priorPage", "<", Qt::Key_PageUp), &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    toolBar_->addWidget(pageLabel_);
    connect(addButton("nextPage", ">", Qt::Key_PageDown), &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(addButton("lastPage", ">>", Qt::CTRL | Qt::Key_End), &QToolButton::clicked, this,
            [this] { showPage(pageCount() - 1); });
    toolBar_->addSeparator();
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    // The factor itself is kept as the item's data, so that lookups do not depend on the rounded
    // label.
    for (double z : zoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    // A zoom that is not in the list, such as 0.8, is ignored and zoom_ keeps its initial value.
    if (zoomBox_->findData(doc_.zoom) >= 0)
        zoom_ = doc_.zoom;
    zoomBox_->setCurrentIndex(zoomBox_->findData(zoom_));
    // `activated` comes only from the user's choice, so the index set by setZoom does not call
    // setZoom again.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    toolBar_->addWidget(zoomBox_);
    auto* zoomIn = new QShortcut(QKeySequence::ZoomIn, this);
    connect(zoomIn, &QShortcut::activated, this, [this] { stepZoom(+1); });
    auto* zoomOut = new QShortcut(QKeySequence::ZoomOut, this);
    connect(zoomOut, &QShortcut::activated, this, [this] { stepZoom(-1); });
    toolBar_->addSeparator();
    connect(addButton("print", QStringLiteral("Печать"), QKeySequence::Print), &QToolButton::clicked, this,
            &PreviewWindow::print);
    connect(addButton("savePdf", QStringLiteral("Сохранить PDF"), QKeySequence::Save), &QToolButton::clicked,
            this, &PreviewWindow::savePdf);
    connect(addButton("close", QStringLiteral("Закрыть"), Qt::Key_Escape), &QToolButton::clicked, this,
            &QDialog::accept);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("pageImage"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageArea"));
    scroll_->setWidget(image_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar_);
    layout->addWidget(scroll_, 1);
    refresh();
}

QToolButton* PreviewWindow::addButton(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    // Set after the text, because setText replaces the button's shortcut with whatever mnemonic
    // the text holds, or with none.
    button->setShortcut(key);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->addWidget(button);
    return button;
}

void PreviewWindow::showPage(int index)
{
    // With 5 pages, -1 becomes 0 and 5 becomes 4. The inner max keeps the upper bound from being
    // -1 for a document without pages, since clamp needs its bounds in order.
    page_ = std::clamp(index, 0, std::max(pageCount() - 1, 0));
    refresh();
}

void PreviewWindow::setZoom(double zoom)
{
    // 3.0 becomes 2.0. A value between the steps, such as 0.9, is still drawn, while the list goes
    // on showing the step chosen before.
    zoom_ = std::clamp(zoom, zoomSteps[0], zoomSteps[std::size(zoomSteps) - 1]);
    const int i = zoomBox_->findData(zoom_);
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
    refresh();
}

void PreviewWindow::stepZoom(int steps)
{
    // Steps are counted from the list's current item: +1 at 100% gives 125%, and at 200% the zoom
    // stays.
    const int i = std::clamp(zoomBox_->currentIndex() + steps, 0, zoomBox_->count() - 1);
    setZoom(zoomBox_->itemData(i).toDouble());
}

void PreviewWindow::refresh()
{
    pageLabel_->setText(QStringLiteral(" Страница %1 из %2 ").arg(page_ + 1).arg(pageCount()));
    if (doc_.pages.empty())
        return;
    // Drawn at the screen's own pixel density, so the page stays sharp on high-resolution screens.
    const double ratio = devicePixelRatioF();
    // At 96 logical dots per inch, zoom 1.5 and ratio 2, the page is asked for at 288. Setting the
    // ratio on the pixmap below brings it back to 144 per inch in window units, so the density
    // changes the sharpness and not the size.
    QPixmap page = QPixmap::fromImage(pageImage(doc_, page_, logicalDpiX() * zoom_ * ratio));
    page.setDevicePixelRatio(ratio);
    image_->setPixmap(page);
    // The scroll area does not resize its widget by default, so the label takes the page's size
    // here, and the scroll bars follow from it.
    image_->resize(page.deviceIndependentSize().toSize());
}

void PreviewWindow::savePdf()
{
    const QString path = hooks_.askPdfPath(this);
    // The file dialog returns an empty path when the user cancels.
    if (path.isEmpty())
        return;
    try {
        writePdf(doc_, path);
    } catch (const Error& e) {
        hooks_.showError(this, e.message());
    }
}

void PreviewWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The item positions already include the margins, so they are counted from the edge of the
    // paper; counted from the printable area, they would be shifted. The paper is set before the
    // dialog opens, so that it starts from the report's own.
    printer.setFullPage(true);
    printer.setPageLayout(doc_.pageLayout);
    printer.setDocName(doc_.title);
    if (!hooks_.askPrinter(printer, this))
        return;
    // When the user picks neither a range nor the current page, renderPages gets this empty range,
    // 1 to 0.
    int first = 1, last = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage();
        last = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // page_ counts from 0 and the printed pages from 1, so page_ 2 is printed as page 3.
        first = last = page_ + 1;
    }
    try {
        renderPages(doc_, printer, first, last);
    } catch (const Error& e) {
        hooks_.showError(this, e.message());
    }
}

void showPreview(const Document& doc, QWidget* parent, PreviewHooks hooks)
{
    // The window works on its own copy of the document, and exec returns only once it is closed,
    // so the caller waits here.
    PreviewWindow window(doc, parent, std::move(hooks));
    window.exec();
}

} // namespace report
