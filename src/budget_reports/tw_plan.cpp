// The plan load dialog: fixed lists of the workbook's layout, the budget's indicators from the dictionaries, and
// the confirmation of what would be loaded.
#include "budget_reports/tw_plan.h"

#include "platform/text/case.h"
#include "shell/main_window.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gathers the parameters of a plan load and plays them back for confirmation, without opening the
// workbook itself. The lists for the workbook's layout, the quarter and the plan kind are filled
// once in the constructor, so their selections survive hiding the window, while FormShow empties
// the four indicator lists and has the main window supply them again at each showing. Selections
// start empty, and Button1Click relies on that: an empty text means a parameter not yet chosen.
// The controls themselves hold all the state.
QStringList numbered(const QString& prefix, int from, int to)
{
    QStringList items;
    // Both ends are included: the prefix 2006 with the range 1 to 4 gives 20061 to 20064. If from
    // is above to, the list comes out empty.
    for (int i = from; i <= to; ++i)
        items << prefix + QString::number(i);
    return items;
}

} // namespace

Tw_plan::Tw_plan(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_plan"), QStringLiteral("Загрузка плана в бюджет ВАЙН"))
{
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    e1->setReadOnly(true);
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Файл EXCEL"));
    const auto list = [this](const char* name, const QStringList& items) {
        auto* box = make<QComboBox>(QString::fromLatin1(name));
        box->addItems(items);
        // Qt selects the first item when items go into an empty box. Index -1 undoes that, so
        // currentText stays empty and Button1Click can tell an unchosen parameter from a chosen
        // one.
        box->setCurrentIndex(-1);
        return box;
    };
    cb1 = list("cb1", numbered(QStringLiteral("Лист"), 1, 12));
    cb7 = list("cb7", numbered({}, 1, 10));
    cb2 = list("cb2", numbered({}, 1, 8));
    cb3 = list("cb3", numbered({}, 1, 8));
    QStringList quarters;
    // Three years of four quarters give twelve items in date order. The quarter digit follows the
    // year with no separator, so the third quarter of 2007 reads 20073.
    for (int year = 2006; year <= 2008; ++year)
        quarters << numbered(QString::number(year), 1, 4);
    cb5 = list("cb5", quarters);
    cb6 =
        list("cb6", {QStringLiteral("план"), QStringLiteral("1кор"), QStringLiteral("2 кор"), QStringLiteral("3 кор")});
    cb10 = list("cb10", {});
    cb11 = list("cb11", {});
    cb12 = list("cb12", {});
    cb13 = list("cb13", {});
    Label11 =
        make<QLabel>(QStringLiteral("Label11"),
                     QStringLiteral("ДЛЯ ПРАВИЛЬНОЙ ЗАГРУЗКИ УКАЗЫВАЙТЕ ТОЧНЫЕ ЗНАЧЕНИЯ ПАРАМЕТРОВ ФАЙЛА EXCEL!"));
    Label11->setWordWrap(true);
    pb1 = make<QProgressBar>(QStringLiteral("pb1"));
    pb1->setRange(0, 500);
    m1 = make<QPlainTextEdit>(QStringLiteral("m1"));
    m1->setReadOnly(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Загрузить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));

    auto* file = new QHBoxLayout;
    file->addWidget(e1, 1);
    file->addWidget(Button3);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Лист"), cb1);
    form->addRow(QStringLiteral("Строка"), cb7);
    form->addRow(QStringLiteral("№ ст в столбце"), cb2);
    form->addRow(QStringLiteral("План.сумма в столбце"), cb3);
    form->addRow(QStringLiteral("Квартал бюджета"), cb5);
    form->addRow(QStringLiteral("Вид план.значения"), cb6);
    auto* extra = new QGroupBox(QStringLiteral("Дополнительные плановые показатели бюджета"), this);
    // Constructing the layout on the group box makes the four lists added below children of that
    // box, so they move and hide together with it.
    auto* extraForm = new QFormLayout(extra);
    extraForm->addRow(QStringLiteral("ЦФО"), cb10);
    extraForm->addRow(QStringLiteral("МВЗ"), cb11);
    extraForm->addRow(QStringLiteral("Вид деятельности"), cb12);
    extraForm->addRow(QStringLiteral("Проект"), cb13);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(file);
    main->addLayout(form);
    main->addWidget(extra);
    main->addWidget(Label11);
    main->addWidget(m1, 1);
    main->addLayout(buttons);

    on(Button1, &QPushButton::clicked, &Tw_plan::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_plan::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_plan::Button3Click);
}

void Tw_plan::FormShow()
{
    // Emptied first, so that items of an earlier showing cannot stay in the lists.
    for (QComboBox* box : {cb10, cb11, cb12, cb13})
        box->clear();
    ws.wnd_main->sbudp(6);
    // Items added to an emptied box select the first of them, so the selection is cleared after
    // sbudp. Cleared before it, the reset would be lost and Button1Click would accept indicators
    // the user never picked.
    for (QComboBox* box : {cb10, cb11, cb12, cb13})
        box->setCurrentIndex(-1);
}

void Tw_plan::Button2Click()
{
    hide();
}

void Tw_plan::Button3Click()
{
    // A cancelled dialog gives an empty optional and leaves the earlier path in e1.
    if (const std::optional<QString> chosen = dialogs().openFile(
            QStringLiteral("Файл EXCEL"), QStringLiteral("Книги EXCEL (*.xls *.xlsx)"), QDir::homePath()))
        e1->setText(QDir::toNativeSeparators(*chosen));
}

void Tw_plan::Button1Click()
{
    // Eleven values are needed, and the first empty one ends the run before the summary is built.
    // Only the texts are tested; whether the file exists is not looked at here.
    for (const QString& value : {e1->text(), cb1->currentText(), cb2->currentText(), cb3->currentText(),
                                 cb5->currentText(), cb6->currentText(), cb7->currentText(), cb10->currentText(),
                                 cb11->currentText(), cb12->currentText(), cb13->currentText()})
        if (value.isEmpty()) {
            dialogs().message(QStringLiteral("Указаны не все параметры для загрузки.Операция отменяется"),
                              ui::MessageKind::Warning);
            return;
        }
    // The empty strings turn into blank lines between the groups of the summary when the list is
    // joined. The plan kind is put in capitals, so 1кор reads 1КОР.
    const QStringList lines = {
        QStringLiteral("Данные для загрузки находятся "),
        QStringLiteral("В файле ") + e1->text(),
        QStringLiteral("На листе ") + cb1->currentText(),
        QStringLiteral("Начинаются со строки ") + cb7->currentText(),
        QStringLiteral("Номера статей содержатся в столбце ") + cb2->currentText(),
        QStringLiteral("Суммы содержатся в столбце ") + cb3->currentText(),
        QString(),
        QStringLiteral("Загрузка будет произведена в бюджет РАСХОДОВ (только статьи с номером 2*)"),
        QStringLiteral("Квартал ") + cb5->currentText(),
        QStringLiteral("По виду планового значения  ") + text::upper(cb6->currentText()),
        QString(),
        QStringLiteral("Для показателей бюджета "),
        QStringLiteral("ЦФО ") + cb10->currentText(),
        QStringLiteral("МВЗ ") + cb11->currentText(),
        QStringLiteral("ВИД ДТ") + cb12->currentText(),
        QStringLiteral("Проект ") + cb13->currentText(),
        QString(),
        QStringLiteral("ПОДТВЕРЖДАЕТЕ ЗАГРУЗКУ ?"),
    };
    if (dialogs().confirm(lines.join(QStringLiteral("\r\n"))))
        dialogs().message(QStringLiteral("В разработке"));
}
