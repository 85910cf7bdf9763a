// The three-month plan entry of the schedule: twelve weeks of a centre read and written by week and centre key.
#include "contracts/tw_gpp.h"

#include "contracts/payment_schedule.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Edits the plan of one centre for twelve weeks, three months of four weeks each. FormShow locks
// the week fields, Button1Click checks the choice, reads the amounts through getgp and unlocks
// them, and Button2Click checks all fields and writes them through putgp. The label texts carry
// the week codes from loading to saving, so they are data as well as captions. Yes tells the
// calling window to reread its schedule.
Tw_gpp::Tw_gpp(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_gpp"), QStringLiteral("Ввод трехмесячного лимита ГП"))
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    cbYear = make<QComboBox>(QStringLiteral("cbYear"));
    cbYear->setEditable(true);
    // The list runs to the year after this one; any other year can be typed.
    for (int y = 2011; y <= std::max(2020, text::today().year() + 1); ++y)
        cbYear->addItem(QString::number(y));
    // Qt makes the first item of a combo box current as it is added. Going back to -1 leaves the
    // year blank, which FormShow takes as the sign to fill in a default; month and direction work
    // the same way.
    cbYear->setCurrentIndex(-1);
    cbMonth = make<QComboBox>(QStringLiteral("cbMonth"));
    for (int m = 1; m <= 12; ++m)
        cbMonth->addItem(QString::number(m).rightJustified(2, u'0'));
    cbMonth->setCurrentIndex(-1);
    cbDir = make<QComboBox>(QStringLiteral("cbDir"));
    cbDir->addItems({QStringLiteral("-"), QStringLiteral("+")});
    cbDir->setCurrentIndex(-1);
    cbZfo = make<QComboBox>(QStringLiteral("cbZfo"));
    cbZfo->setMaxVisibleItems(20);
    cbZfo->setMinimumContentsLength(30);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Получить тек.данные "));
    cbWarn = make<QCheckBox>(QStringLiteral("cbWarn"), QStringLiteral("Выключить предупреждение"));
    Panel2 = make<QFrame>(QStringLiteral("Panel2"));
    auto* weeks = new QGridLayout(Panel2);
    // Four weeks to a line, each label above its field. For i = 5 the caption is "2-2", the label
    // goes to row 2, the field to row 3, and both to column 1.
    for (int i = 0; i < 12; ++i) {
        labels[i] = new QLabel(QStringLiteral("%1-%2").arg(i / 4 + 1).arg(i % 4 + 1), Panel2);
        labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Needed for the red mark set in Button1Click: a label does not paint its Window colour by
        // itself.
        labels[i]->setAutoFillBackground(true);
        edits[i] = new QLineEdit(Panel2);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        labels[i]->setBuddy(edits[i]);
        weeks->addWidget(labels[i], (i / 4) * 2, i % 4);
        weeks->addWidget(edits[i], (i / 4) * 2 + 1, i % 4);
    }
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Сохранить"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Отмена"));

    auto* choice = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"Год", cbYear}, {"Месяц", cbMonth}, {"Расход/Поступления", cbDir}, {"ЦФО", cbZfo}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setBuddy(w);
        choice->addWidget(l, r, 0);
        choice->addWidget(w, r++, 1);
    }
    choice->addWidget(Button1, r, 0);
    choice->addWidget(cbWarn, r, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* page = new QVBoxLayout(this);
    page->addWidget(Panel1);
    page->addLayout(choice);
    page->addWidget(Panel2);
    page->addLayout(buttons);
    on(Button1, &QPushButton::clicked, &Tw_gpp::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_gpp::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_gpp::Button3Click);
}

// Refills the list but keeps the user's choice, found again by its text. A centre no longer listed
// gives -1, so nothing is selected and Button1Click will ask for one.
void Tw_gpp::fillCentres(const QList<contracts::Centre>& centres)
{
    const QString chosen = cbZfo->currentText();
    cbZfo->clear();
    for (const contracts::Centre& c : centres)
        cbZfo->addItem(c.item());
    cbZfo->setCurrentIndex(cbZfo->findText(chosen));
}

bool Tw_gpp::receipts() const
{
    return cbDir->currentText() == u"+";
}

void Tw_gpp::FormShow()
{
    Panel1->clear();
    // Every showing starts locked, so Button2 cannot save fields left from an earlier showing
    // before Button1Click has loaded the current choice.
    Panel2->setEnabled(false);
    Button2->setEnabled(false);
    if (cbDir->currentIndex() < 0)
        cbDir->setCurrentIndex(0);
    if (cbYear->currentText().trimmed().isEmpty())
        cbYear->setCurrentText(QString::number(text::today().year()));
    // The list index counts from 0, so March is item 2.
    if (cbMonth->currentIndex() < 0)
        cbMonth->setCurrentIndex(text::today().month() - 1);
}

// An empty optional is not the same as an empty amount: Button1Click marks only the former in red.
std::optional<QString> Tw_gpp::getgp(const QString& code) const
{
    return contracts::plannedAmount(ws.state.db_path, code,
                                    contracts::centreKey(cbZfo->currentText(), ws.state.dorn_mode), receipts());
}

QString Tw_gpp::putgp(const QString& item, const QString& code, const QString& value) const
{
    return contracts::putPlannedAmount(ws.state.db_path, item, ws.state.dorn_mode, code, value, receipts());
}

void Tw_gpp::Button1Click()
{
    if (cbZfo->currentText().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Выберите ЦФО"), ui::MessageKind::Warning);
        return;
    }
    const std::optional<double> year = text::parseNumber(cbYear->currentText().trimmed());
    // Four digits are required because the week codes are cut and compared by position; a shorter
    // or longer year would shift month and week.
    if (!year || *year < 1000 || *year > 9999) {
        dialogs().message(QStringLiteral("Год '") + cbYear->currentText().trimmed()
                              + QStringLiteral("' указан неверно"),
                          ui::MessageKind::Warning);
        return;
    }
    contracts::WeekCode w{int(*year), cbMonth->currentIndex() + 1, 1};
    for (int i = 0; i < 12; ++i) {
        // Moves to the next month at i = 4 and i = 8. Starting from November 2024, the weeks fall
        // in 2024-11, 2024-12 and 2025-01, the year rising after month 12.
        if (i > 0 && i % 4 == 0)
            w = contracts::WeekCode{w.month == 12 ? w.year + 1 : w.year, w.month == 12 ? 1 : w.month + 1, 1};
        const contracts::WeekCode week{w.year, w.month, i % 4 + 1};
        // Button2Click saves under this text, so it must stay the bare week code.
        labels[i]->setText(week.text());
        const std::optional<QString> planned = getgp(week.text());
        edits[i]->setText(planned.value_or(QString()));
        QPalette p = labels[i]->palette();
        // The normal colour is set explicitly, because a label may still be red from an earlier
        // load.
        p.setColor(QPalette::Window, planned ? palette().color(QPalette::Button) : QColor(Qt::red));
        labels[i]->setPalette(p);
    }
    // Unlocked only after all twelve weeks are loaded, and before setFocus, since a disabled field
    // cannot take the focus.
    Panel2->setEnabled(true);
    Button2->setEnabled(true);
    edits[0]->setFocus();
    const QString current = text::formatDate(text::today(), u"yyyymm");
    // The first week is the earliest, so testing it covers all twelve. Year and month compare as
    // text, and the current month counts too: in March 2024 a load from 202403 warns and one from
    // 202404 does not.
    if (labels[0]->text().left(6) <= current && !cbWarn->isChecked())
        dialogs().message(QStringLiteral("ВНИМАНИЕ ! Вы можете изменить плановые данные предыдущих периодов ") + u'\n'
                              + QStringLiteral("Текущий период ") + current + u'*',
                          ui::MessageKind::Warning);
}

void Tw_gpp::Button2Click()
{
    // Every value is checked before the first is written: a typing slip in one week leaves all twelve as they were.
    for (int i = 0; i < 12; ++i) {
        const QString typed = edits[i]->text().trimmed();
        // An empty field passes the check and is handed to putgp as an empty string.
        if (!typed.isEmpty() && !text::parseNumber(typed)) {
            dialogs().message(QStringLiteral("Неделя ") + labels[i]->text() + QStringLiteral(": '") + typed
                                  + QStringLiteral("' не является числом. План не записан"),
                              ui::MessageKind::Warning);
            edits[i]->setFocus();
            return;
        }
    }
    // Week codes come from the labels, so choosing another year or month after loading does not
    // change which weeks are written.
    for (int i = 0; i < 12; ++i)
        putgp(cbZfo->currentText(), labels[i]->text(), edits[i]->text());
    setModalResult(ui::ModalResult::Yes);
    hide();
}

void Tw_gpp::Button3Click()
{
    // With No, Tw_gp::Button5Click skips its refresh, as nothing was written.
    setModalResult(ui::ModalResult::No);
    hide();
}
