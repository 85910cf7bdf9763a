// The split dialog and the budget parameters dialog of the branch processing window.
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/startup.h"
#include "statements/branch_processing.h"
#include "statements/twnd_fc.h"
#include "tables/names.h"
#include "ui/choice_list.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace br = statements::branch;

namespace {

// The row is returned without a parent. The caller must add it to a layout, which then owns it;
// the buttons stay children of their window.
QHBoxLayout* okCancel(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// --- Twnd_fcc ---

Twnd_fcc::Twnd_fcc(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_fcc"), QStringLiteral("Разделение документа"))
{
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Разделить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    // Enter in the amount field presses "Разделить", so a part can be typed and confirmed without
    // the mouse.
    Button1->setDefault(true);
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сумма документа"), Edit1);
    form->addRow(QStringLiteral("Сумма части"), Edit2);
    main->addLayout(form);
    main->addLayout(okCancel(Button1, Button2));
    on(Button1, &QPushButton::clicked, &Twnd_fcc::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_fcc::Button2Click);
}

void Twnd_fcc::FormShow()
{
    // Only the part is cleared. Edit1 was filled by the caller before the dialog was shown, and
    // clearing it here would lose the document's amount.
    Edit2->clear();
    Edit2->setFocus();
}

double Twnd_fcc::part() const
{
    // Parses the same text that Button1Click accepted, so after OK the fallback to 0 does not come
    // into play. It only matters when this is called without a confirmed part.
    return text::parseNumber(Edit2->text()).value_or(0);
}

void Twnd_fcc::Button1Click()
{
    const auto amount = text::parseNumber(Edit1->text());
    const auto part = text::parseNumber(Edit2->text());
    // Both texts must be numbers before they are dereferenced for validPart, so the order of the
    // tests counts. On a refusal the dialog stays open with the typed text, ready to be corrected.
    if (!amount || !part || !br::validPart(*amount, *part)) {
        dialogs().message(QString::fromUtf16(br::kWrongPart), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_fcc::Button2Click()
{
    // The caller goes on only with Ok, so No leaves the document untouched.
    setModalResult(ui::ModalResult::No);
}

// --- Twnd_fccc ---

Twnd_fccc::Twnd_fccc(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_fccc"), QStringLiteral("Выбор параметров БДДС "))
{
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Получить справочники БДДС"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    // Editable so that an article can be searched for by typing. NoInsert keeps the typed text
    // from being added to the list as an item of its own.
    cb1->setEditable(true);
    cb1->setInsertPolicy(QComboBox::NoInsert);
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    cb3 = make<QComboBox>(QStringLiteral("cb3"));
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    for (QComboBox* b : {cb1, cb2, cb3, cb4})
        b->setMinimumWidth(360);
    const auto box = [this](const char* name) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name));
        // The user cannot type into these boxes; they are filled through setText from pick and
        // Button3Click, which read-only does not prevent.
        e->setReadOnly(true);
        return e;
    };
    Edit1 = box("Edit1");
    Edit2 = box("Edit2");
    Edit3 = box("Edit3");
    Edit4 = box("Edit4");
    Edit5 = box("Edit5");
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выбрать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    const auto row = [&](const QString& label, QComboBox* list, QLineEdit* chosen) {
        auto* line = new QHBoxLayout;
        line->addWidget(list, 3);
        line->addWidget(chosen, 1);
        form->addRow(label, line);
    };
    row(QStringLiteral("Поиск статьи"), cb1, Edit1);
    row(QStringLiteral("Проект"), cb2, Edit2);
    row(QStringLiteral("Вид Дт"), cb3, Edit3);
    row(QStringLiteral("ЦФО"), cb4, Edit4);
    form->addRow(QStringLiteral("Выбрано"), Edit5);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Button3);
    main->addLayout(form);
    main->addLayout(okCancel(Button1, Button2));

    on(Button3, &QPushButton::clicked, &Twnd_fccc::Button3Click);
    on(Button1, &QPushButton::clicked, &Twnd_fccc::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_fccc::Button2Click);
    for (auto [list, target] : {std::pair{cb1, Edit1}, {cb2, Edit2}, {cb3, Edit3}, {cb4, Edit4}}) {
        // Structured bindings cannot be captured by a lambda in C++17, hence the plain copies of
        // the two pointers.
        QComboBox* l = list;
        QLineEdit* t = target;
        // The activated signal comes from a choice by the user, not from a change made in code, so
        // refilling the lists does not run pick and overwrite the chosen codes.
        on(l, &QComboBox::activated, [this, l, t] { pick(l, t); });
        // The list shows the item of the code chosen, or nothing, also when it is filled again.
        ui::followEdit(l, t, ui::ItemValue::Code);
    }
}

// Empties the lists as well as the choice, so the dictionaries have to be fetched again with
// Button3 before anything can be picked.
void Twnd_fccc::clearChoice()
{
    for (QComboBox* b : {cb1, cb2, cb3, cb4})
        b->clear();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->clear();
}

void Twnd_fccc::pick(QComboBox* box, QLineEdit* target)
{
    const QString item = box->currentText();
    // Items have the form "code/name" and only the code is kept: "05/Аренда" gives "05". Text
    // without a slash is taken whole.
    target->setText(item.section(u'/', 0, 0).trimmed());
    if (box == cb1)
        Edit5->setText(item.mid(18).trimmed());
}

// "Получить справочники БДДС": the year's dictionaries and the fixed article list.
void Twnd_fccc::Button3Click()
{
    // Only the lists are emptied. Codes already chosen stay in the edits, so fetching the
    // dictionaries again does not lose the choice.
    for (QComboBox* b : {cb1, cb2, cb3, cb4})
        b->clear();
    // The folder follows the year of the business date, not that of the computer's clock.
    const QString spr =
        files::join(ws.state.db_path, tables::dictionaryFolderName(shell::businessDate(ws.state).year()));
    const auto read = [&](const QString& table, const std::function<void(dbf::Table&)>& each) {
        // A missing dictionary stops the whole fetch. The lists read before it stay filled:
        // without the centres table, cb2 has its projects while cb4, cb3 and cb1 are empty.
        if (!dbf::Table::exists(spr, table))
            throw platform::MessageError(QStringLiteral("Не найден справочник ") + table + QStringLiteral(" в папке ") +
                                         spr);
        dbf::Table t = dbf::Table::open(spr, table);
        for (t.first(); !t.eof(); t.next())
            each(t);
    };
    const auto text = [](dbf::Table& t, const char* f) { return t.field(f).asString().trimmed(); };
    read(tables::projectsDictionary, [&](dbf::Table& t) {
        // Projects with an underscore in their name are not offered.
        if (!text(t, "PROEKTN").contains(u'_'))
            cb2->addItem(text(t, "PROEKT") + u'/' + text(t, "PROEKTN"));
    });
    read(tables::centresDictionary, [&](dbf::Table& t) { cb4->addItem(text(t, "ZFO") + u'/' + text(t, "ZFON")); });
    read(tables::activityKindsDictionary, [&](dbf::Table& t) {
        // The kind is padded to two digits, so 5 becomes "05" and 12 stays "12"; this padded form
        // is the code that ends up in Edit3.
        cb3->addItem(QStringLiteral("%1").arg(t.field("VIDDT").asInt(), 2, 10, QChar(u'0')) + u'/' + text(t, "VIDDTN"));
    });
    // An empty box gets the first item's code as its default. The article is left out on purpose
    // of the loop: it has no default and must be picked by the user.
    for (auto [list, target] : {std::pair{cb2, Edit2}, {cb3, Edit3}, {cb4, Edit4}})
        if (target->text().isEmpty() && list->count() > 0)
            target->setText(list->itemText(0).section(u'/', 0, 0));
    const QString articles = ws.state.fc_receipts ? QStringLiteral("bp20123") : QStringLiteral("b20123");
    // Unlike the dictionaries above, a missing article table raises no error; cb1 just stays
    // empty.
    if (dbf::Table::exists(ws.state.db_path, articles)) {
        dbf::Table t = dbf::Table::open(ws.state.db_path, articles);
        QStringList items;
        for (t.first(); !t.eof(); t.next())
            if (!t.field("t").isBlank() && t.field("t").asInt() == 0)
                items << t.field("TPB").asString().trimmed() + u'/' + t.field("NMB").asString().trimmed();
        // Sorted as text, so "10/..." comes before "9/...". The items are collected first because
        // the table's order is not the one shown.
        items.sort();
        cb1->addItems(items);
    }
}

void Twnd_fccc::Button1Click()
{
    // The article name in Edit5 is not checked, as it only follows from the code. The edits keep
    // their text after closing, and the caller reads the choice from them.
    if (!br::validParameters(Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text())) {
        dialogs().message(QString::fromUtf16(br::kWrongParameters), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_fccc::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
