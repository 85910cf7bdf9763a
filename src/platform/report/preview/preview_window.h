// The report preview: pages, zoom, print through the system's print dialog, save as PDF.
#pragma once

#include "platform/report/document.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace report {

// How the preview talks to the user. The defaults are Qt's file and print dialogs and a message box; the program's
// window layer asks for the PDF file's name through its own save dialog (which adds a missing ".pdf"), and tests give
// scripted answers.
struct PreviewHooks {
    std::function<QString(QWidget* parent)> askPdfPath;            // empty: cancelled
    std::function<bool(QPrinter& printer, QWidget* parent)> askPrinter; // false: cancelled
    std::function<void(QWidget* parent, const QString& message)> showError;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(Document doc, QWidget* parent = nullptr, PreviewHooks hooks = {});

    int currentPage() const { return page_; } // 0-based
    int pageCount() const { return int(doc_.pages.size()); }
    double zoom() const { return zoom_; }

    void showPage(int index);
    void setZoom(double zoom);
    // Moves through the zoom steps of the list (Ctrl++ and Ctrl+-).
    void stepZoom(int steps);
    // Both report a failure through showError and leave the preview open.
    void savePdf();
    void print();

private:
    QToolButton* addButton(const QString& name, const QString& text, const QKeySequence& key);
    void refresh();

    Document doc_;
    PreviewHooks hooks_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

// Shows the preview of a document modally; returns when the user closes it.
void showPreview(const Document& doc, QWidget* parent = nullptr, PreviewHooks hooks = {});

} // namespace report
