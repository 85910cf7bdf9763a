// Russian for what Qt formats by itself: the default locale, the desktop's locale as Qt reads it, the sizes in Qt's
// file dialogs; the C library's numbers with the decimal point.
#include "app/russian_locale.h"

#include "platform/text/numbers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>
#include <clocale>
#include <iterator>

namespace app {

namespace {

// One variable of the environment, put back as it was when this goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name))
    {
    }
    ~SavedVariable()
    {
        if (wasSet_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray value_;
};

// A file's size as a Russian desktop writes it: "42 байт", "4,10 КБ", "2,86 МБ", in units of 1024 as Qt counts.
// Qt's own Russian reads "42 байты" and "4,10 KiB".
QString russianSize(qint64 bytes)
{
    static const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" байт");
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return text::formatNumber(value, u"0.00") + u' ' + QString::fromUtf8(units[unit]);
}

// The file dialog's model with the size column of files in Russian units; folders have no size.
class RussianFileSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kSizeColumn = 1;
        if (role == Qt::DisplayRole && index.column() == kSizeColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex file = mapToSource(index);
                if (!files->isDir(file))
                    return russianSize(files->size(file));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives each of Qt's file dialogs the Russian sizes when it is first shown, whoever opened it; a desktop's native
// dialog has no model to give them to. The detailed list keeps the column widths the dialog gave it, its date
// column widened to a Russian date and time, which Qt's width for an English one cuts.
class FileDialogSizes : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || dialog->proxyModel())
            return false;
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QByteArray columns = details ? details->header()->saveState() : QByteArray();
        dialog->setProxyModel(new RussianFileSizes(dialog));
        if (!details)
            return false;
        QHeaderView* header = details->header();
        header->restoreState(columns);
        constexpr int kDateColumn = 3, kPadding = 16;
        const QString widestDate =
            QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 28)), QLocale::ShortFormat);
        header->resizeSection(kDateColumn, std::max(header->sectionSize(kDateColumn),
                                                    details->fontMetrics().horizontalAdvance(widestDate) + kPadding));
        return false;
    }
};

} // namespace

void useRussianLocale()
{
    {
        // Qt reads the desktop's locale from the environment once, when it is first asked for: LC_ALL stands
        // before the other LC_ variables and LANG, and LANGUAGE would name another language. It is read here, the
        // environment set to Russian for the moment; the QApplication made afterwards gives the C library the
        // desktop's locale from the environment put back. Setting the default locale reads the desktop's when
        // nothing has yet, so it comes after.
        const SavedVariable all("LC_ALL"), languages("LANGUAGE");
        qputenv("LC_ALL", "ru_RU.UTF-8");
        qunsetenv("LANGUAGE");
        static_cast<void>(QLocale::system());
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void settleRussianLocale()
{
    // The libraries that read and write numbers through the C library (the XML parser under the workbook reader
    // among them) expect the decimal point, which a Russian desktop's locale would make a comma.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FileDialogSizes(application));
}

} // namespace app
