// The corrections window of archived documents: its controls, the lists, the picks and the two corrections.
#include "statements/twnd_ar.h"

#include "budget/document_booking.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/tw_ksim.h"
#include "requests/tw_r.h"
#include "requests/twnd_z.h"
#include "shell/main_window.h"
#include "statements/receipts.h"
#include "statements/twnd_pos.h"
#include "ui/choice_list.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The article items of a quarter table: leaf rows in code order, a code repeating the item added last listed once.
QStringList articleItems(const QString& dbPath, const QString& table)
{
    QStringList items;
    // A quarter without a table gives an empty list, not an error.
    if (!dbf::Table::exists(dbPath, table))
        return items;
    dbf::Table t = dbf::Table::open(dbPath, table);
    t.setFilter([i = t.fieldIndex(u"t")](const dbf::RecordView& r) {
        // A row whose t holds no number is left out, just like one with a type other than 0.
        const auto type = r.number(i);
        return type && *type == 0;
    });
    t.setOrder(dbf::IndexKey{{QStringLiteral("TPB")}});
    for (t.first(); !t.eof(); t.next()) {
        const QString code = t.field("TPB").asString();
        // The order by TPB puts equal codes next to each other, so comparing with the last item is
        // enough. Codes 101, 101, 102 give two items, and 101 keeps the name of its first row.
        if (!items.isEmpty() && items.last().section(QStringLiteral(" | "), 0, 0) == code.trimmed())
            continue;
        items << code.trimmed() + QStringLiteral(" | ") + t.field("NMB").asString().trimmed();
    }
    return items;
}

// Cuts the code out of a list item: "12/Name" gives "12", and an item without a slash comes back
// whole, trimmed.
QString beforeSlash(const QString& item)
{
    return item.section(u'/', 0, 0).trimmed();
}

} // namespace

// Both corrections share this window: changePanel serves the change, Panel4 the split, and the
// number, date, ID and name fields stay in view for both. rg1Click decides which part is seen. The
// DBEdit controls are plain line edits filled by load() from a snapshot, so typing touches no
// table; the document is handed over for writing only in Button1Click and Button3Click.
Twnd_ar::Twnd_ar(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_ar"), QStringLiteral("Изменение архивного документа"))
{
    // CustomizeWindowHint with only the title hint gives a title bar without a close button, so
    // the dialog is meant to be left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид изменения документа"));
    const auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    DBEdit1 = edit("DBEdit1", true);
    DBEdit12 = edit("DBEdit12", true);
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit4 = edit("DBEdit4");
    DBEdit9 = edit("DBEdit9");
    DBEdit5 = edit("DBEdit5");
    DBEdit6 = edit("DBEdit6");
    DBEdit7 = edit("DBEdit7", true);
    DBEdit8 = edit("DBEdit8");
    DBEdit11 = edit("DBEdit11");
    DBEdit13 = edit("DBEdit13", true);
    DBEdit16 = edit("DBEdit16", true);
    DBEdit14 = edit("DBEdit14", true);
    unitName = make<QLabel>(QStringLiteral("unitName"));
    Label10 = make<QLabel>(QStringLiteral("Label10"), QStringLiteral("Получатель"));
    amountLabel = make<QLabel>(QStringLiteral("amountLabel"), QStringLiteral("Сумма второго документа"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    for (QComboBox* b : {cb1, cb2})
        b->setMinimumWidth(420);
    ccb1 = make<QComboBox>(QStringLiteral("ccb1"));
    ccb2 = make<QComboBox>(QStringLiteral("ccb2"));
    ccb3 = make<QComboBox>(QStringLiteral("ccb3"));
    ccb4 = make<QComboBox>(QStringLiteral("ccb4"));
    dbg1 = make<ui::RadioGroup>(QStringLiteral("dbg1"), QString(), QStringList{"дофин", "текущ", "задолж"});
    // The values are what load() looks up and edits() writes to TBUD, so they must follow the
    // order of the captions. Those of dbg2 depend on the kind of document and are set in load().
    dbg1->setValues({"0", "1", "2"});
    dbg2 = make<ui::RadioGroup>(QStringLiteral("dbg2"), QString(), QStringList{"ден.ср-ва", "зачеты"});
    cadd = make<QCheckBox>(QStringLiteral("cadd"), QStringLiteral("Создать"));
    Edit1 = edit("Edit1");
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Поиск проекта по словосочетанию "));
    lb1 = make<QListWidget>(QStringLiteral("lb1"));
    lb1->setMaximumHeight(90);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Изменить архивный документ"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Разделить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    changePanel = make<QFrame>(QStringLiteral("changePanel"));
    auto* change = new QFormLayout(changePanel);
    auto* article = new QHBoxLayout;
    article->addWidget(DBEdit1, 1);
    article->addWidget(DBEdit12, 3);
    change->addRow(QStringLiteral("Статья бюджета"), article);
    change->addRow(QString(), cb1);
    const auto pair = [&](const QString& label, QLineEdit* e, QComboBox* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(box, 3);
        change->addRow(label, row);
    };
    pair(QStringLiteral("ЦФО"), DBEdit2, ccb1);
    pair(QStringLiteral("Проект"), DBEdit3, ccb3);
    pair(QStringLiteral("Вид"), DBEdit4, ccb2);
    pair(QStringLiteral("Бизнес-ед  (МВЗ)"), DBEdit9, ccb4);
    change->addRow(QString(), unitName);
    auto* search = new QHBoxLayout;
    search->addWidget(Edit1, 1);
    search->addWidget(Button5);
    change->addRow(QString(), search);
    change->addRow(QString(), lb1);
    auto* own = new QHBoxLayout;
    own->addWidget(DBEdit13, 2);
    own->addWidget(DBEdit16, 2);
    own->addWidget(DBEdit14, 1);
    change->addRow(QStringLiteral("Cчет организац."), own);
    change->addRow(QString(), cb2);

    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    auto* split = new QFormLayout(Panel4);
    split->addRow(amountLabel, DBEdit8);

    auto* common = new QFormLayout;
    common->addRow(QStringLiteral("№ п.п."), DBEdit5);
    common->addRow(QStringLiteral("Дата оплаты"), DBEdit6);
    common->addRow(QStringLiteral("ID"), DBEdit7);
    common->addRow(Label10, DBEdit11);

    Panel3 = make<QFrame>(QStringLiteral("Panel3"));
    auto* kinds = new QHBoxLayout(Panel3);
    kinds->addWidget(dbg1);
    kinds->addWidget(dbg2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cadd);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(rg1);
    main->addWidget(changePanel);
    main->addLayout(common);
    main->addWidget(Panel3);
    main->addWidget(Panel4);
    main->addLayout(buttons);

    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] { rg1Click(); }); });
    // activated comes only from a choice by the user, not from filling a list or setting its index
    // in code. So refilling the lists and their following the edits do not write back into the
    // edits.
    on(cb1, &QComboBox::activated, &Twnd_ar::cb1Change);
    on(cb2, &QComboBox::activated, &Twnd_ar::cb2Change);
    // The numbers do not run in parallel: ccb2 belongs to DBEdit4 and ccb3 to DBEdit3. The
    // followEdit pairs below must match these, or a list would show the code of one edit and write
    // into another.
    for (auto [box, target] : {std::pair{ccb1, DBEdit2}, {ccb2, DBEdit4}, {ccb3, DBEdit3}, {ccb4, DBEdit9}}) {
        QComboBox* b = box;
        QLineEdit* e = target;
        on(b, &QComboBox::activated, [this, b, e] { ccbChange(b, e); });
    }
    // Each list shows the item of the code its edit holds: the document's own, or the one typed or picked.
    for (auto [box, target] :
         {std::pair{cb1, DBEdit1}, {ccb1, DBEdit2}, {ccb2, DBEdit4}, {ccb3, DBEdit3}, {ccb4, DBEdit9}})
        ui::followEdit(box, target, ui::ItemValue::Code);
    on(Button5, &QPushButton::clicked, &Twnd_ar::Button5Click);
    on(Edit1, &QLineEdit::returnPressed, &Twnd_ar::Button5Click);
    on(lb1, &QListWidget::itemDoubleClicked, &Twnd_ar::lb1DblClick);
    on(Button1, &QPushButton::clicked, &Twnd_ar::Button1Click);
    on(Button3, &QPushButton::clicked, &Twnd_ar::Button3Click);
    on(Button2, &QPushButton::clicked, &Twnd_ar::Button2Click);
}

// The caller's current archived document.
bool Twnd_ar::locate()
{
    // Cleared first, so that a failed search does not leave the table, record and snapshot of the
    // previous document behind.
    target_ = {};
    target_.payment = payment();
    target_.folder = ws.state.db_path;
    if (payment()) {
        if (!ws.wnd_z || !ws.wnd_z->Tabz || ws.wnd_z->Tabz->recNo() <= 0)
            return false;
        // The table name is the file name of the caller's open table without folder and last
        // suffix, as "abc.dbf" gives "abc"; together with target_.folder it is enough to open the
        // table again.
        target_.table = QFileInfo(ws.wnd_z->Tabz->path()).completeBaseName();
        target_.recNo = ws.wnd_z->Tabz->recNo();
    } else {
        auto* pos = qobject_cast<Twnd_pos*>(ws.window(u"wnd_pos"));
        const auto rec = pos ? pos->currentReceipt() : std::nullopt;
        if (!rec)
            return false;
        target_.table = pos->tableName;
        target_.recNo = *rec;
    }
    // Read through a table of its own that closes on return, so the snapshot holds the record as
    // stored. load() fills the controls from it, and the month check and the refusals go back to
    // it.
    dbf::Table t = dbf::Table::open(target_.folder, target_.table);
    t.go(target_.recNo);
    target_.before = statements::takeSnapshot(t.current(), payment());
    return true;
}

void Twnd_ar::FormShow()
{
    // Thrown before any control is touched, as everything below needs a located document.
    if (!locate())
        throw platform::MessageError(QString::fromUtf16(statements::kPickArchived));
    const bool central = ws.state.dorn_mode;
    // Creating an article is offered, and preselected, only in dorn_mode. Elsewhere the hidden box
    // is unchecked, so the hooks get createArticle = false.
    cadd->setVisible(central);
    cadd->setChecked(central);
    // When hidden, dbg1 and dbg2 still hold what load() gave them, so edits() hands those values
    // on unchanged.
    Panel3->setVisible(!central);
    rg1->setItems({QStringLiteral("разделить"), QStringLiteral("изменить")});

    cb1->clear();
    cb2->clear();
    QStringList accounts;
    if (dbf::Table::exists(ws.state.db_path, QStringLiteral("koracc"))) {
        dbf::Table acc = dbf::Table::open(ws.state.db_path, QStringLiteral("koracc"));
        // cb2Change takes these parts by position: 0 NAME, 1 ACC, 2 BIC, 3 KC. Changing the order
        // here means changing it there.
        for (acc.first(); !acc.eof(); acc.next())
            accounts << acc.field("NAME").asString().trimmed() + QStringLiteral(" | ") +
                            acc.field("ACC").asString().trimmed() + QStringLiteral(" | ") +
                            acc.field("BIC").asString().trimmed() + QStringLiteral(" | ") +
                            acc.field("KC").asString().trimmed();
    }
    accounts.sort();
    cb2->addItems(accounts);
    Button1->hide();
    Button3->hide();
    for (QComboBox* b : {ccb1, ccb2, ccb3, ccb4})
        b->clear();
    if (ws.wnd_main)
        ws.wnd_main->sbudp(4);
    Label10->setText(payment() ? QStringLiteral("Получатель") : QStringLiteral("Отправитель"));
    DBEdit14->setVisible(payment());
    load();
    // Going through -1 makes index 1, "изменить", a real change even if it was left selected by
    // the previous show, so that rg1Click runs and fills the article list for this document.
    rg1->setItemIndex(-1);
    rg1->setItemIndex(1);
    // A document without an article code cannot be changed, only split; cb1Change and cb2Change
    // ignore picks under the same condition.
    Button1->setEnabled(!target_.before.nbal.isEmpty());
}

// The document's values into the controls.
void Twnd_ar::load()
{
    // Reads the snapshot only, never the table, so it can be called again at any time to undo what
    // was typed.
    const statements::CorrectionSnapshot& s = target_.before;
    DBEdit1->setText(s.nbal);
    DBEdit12->setText(s.nmbal);
    DBEdit2->setText(s.zfo);
    DBEdit3->setText(s.proekt);
    DBEdit4->setText(s.viddt);
    DBEdit9->setText(s.vayn);
    DBEdit5->setText(s.np);
    DBEdit6->setText(text::formatDate(s.date));
    DBEdit7->setText(s.id);
    DBEdit8->setText(text::formatNumber(s.amount, u"0.00"));
    DBEdit11->setText(s.name);
    DBEdit13->setText(s.account);
    DBEdit16->setText(s.bank);
    DBEdit14->setText(s.bic);
    // KABPL has no control. It is carried in this member so that edits() can write it, and a
    // payment gets a new one when cb2Change picks another account.
    kabpl_ = s.kab;
    dbg1->setItemIndex(dbg1->indexOfValue(s.tbud));
    // The second item, "зачеты", is stored as 1 in ZZ of a payment but as 2 in TO of a receipt.
    // The values must be set before indexOfValue looks up the document's own.
    dbg2->setValues(payment() ? QStringList{"0", "1"} : QStringList{"0", "2"});
    dbg2->setItemIndex(dbg2->indexOfValue(payment() ? s.zz : s.tbud));
    unitName->setText({});
}

void Twnd_ar::restoreClassification()
{
    // After a refused change everything returns to the stored values except the number and the
    // payment date, which keep what the user typed.
    const QString np = DBEdit5->text(), date = DBEdit6->text();
    load();
    DBEdit5->setText(np);
    DBEdit6->setText(date);
}

void Twnd_ar::rg1Click()
{
    load(); // switching modes drops what was typed
    const bool splitMode = rg1->itemIndex() == 0;
    Panel4->setVisible(splitMode);
    changePanel->setVisible(!splitMode);
    // Shown for payments only, because edits() reads dbg1 only for them.
    dbg1->setVisible(!splitMode && payment());
    dbg2->setVisible(!splitMode);
    Button3->setVisible(splitMode);
    Button1->setVisible(!splitMode);
    if (splitMode) {
        cb1->clear();
        DBEdit8->setFocus();
    } else {
        spst(0);
    }
}

// Target 0 fills cb1 with the articles of the document's date. Any other target fills the cbb list
// of w_r with those of today, or cb1 when there is no w_r. Both lists are emptied first, whichever
// is filled.
void Twnd_ar::spst(int target)
{
    const QDate date = target == 0 ? target_.before.date : text::today();
    const requests::Quarter q = requests::kvartal(date);
    // A side effect outside this window: wnd_z takes over the quarter computed here, and
    // cancelling the dialog does not put its former values back.
    if (ws.wnd_z) {
        ws.wnd_z->cur_quarter = q.cur_quarter;
        ws.wnd_z->quarter_month = q.quarter_month;
        ws.wnd_z->kvartal_month = q.kvartal_month;
        ws.wnd_z->budget_table = q.budget_table;
    }
    QString table = q.budget_table;
    const bool receipt = target == 0 && !payment();
    if (receipt) {
        // The articles of the table the receipt's key books into (its D1 and KV, or its executed offset's), where the
        // change takes its amount from and puts it back.
        dbf::Table t = dbf::Table::open(target_.folder, target_.table);
        t.go(target_.recNo);
        table = budget::bookingOf(ws.state, budget::BookedDocument::Receipt, [&t](const char* field) {
                    return t.field(field).value();
                }).table;
    }
    // In luma_mode a user with departments gets a fixed table, which overrides both the quarter's
    // table and the one found for a receipt.
    if (ws.state.luma_mode && !ws.state.user_deps.trimmed().isEmpty())
        table = receipt ? QStringLiteral("bp20123") : QStringLiteral("b20123");
    cb1->clear();
    if (ws.w_r)
        ws.w_r->cbb->clear();
    QStringList items = articleItems(ws.state.db_path, table);
    items.sort();
    (target == 0 || !ws.w_r ? cb1 : ws.w_r->cbb)->addItems(items);
}

void Twnd_ar::cb1Change()
{
    if (DBEdit1->text().trimmed().isEmpty())
        return;
    // The code is the part before the first separator and the name is all the rest: "101 | Name |
    // more" puts "101" into DBEdit1 and "Name | more" into DBEdit12.
    const QString item = cb1->currentText();
    DBEdit1->setText(item.section(QStringLiteral(" | "), 0, 0).trimmed());
    DBEdit12->setText(item.section(QStringLiteral(" | "), 1).trimmed());
}

void Twnd_ar::cb2Change()
{
    if (DBEdit1->text().trimmed().isEmpty())
        return;
    // From "A | 1 | 2 | 3" the bank edit DBEdit16 gets A and the account edit DBEdit13 gets 1; for
    // a payment DBEdit14 gets 2 and kabpl_ gets 3. A part that is not there gives an empty text.
    const QStringList parts = cb2->currentText().split(QStringLiteral(" | "));
    const auto part = [&](int i) { return i < parts.size() ? parts[i].trimmed() : QString(); };
    DBEdit13->setText(part(1));
    DBEdit16->setText(part(0));
    // edits() writes no BICBPL or KABPL for a receipt, so these two are left alone there.
    if (payment()) {
        DBEdit14->setText(part(2));
        kabpl_ = part(3);
    }
}

void Twnd_ar::ccbChange(QComboBox* box, QLineEdit* target)
{
    // For ccb4 the item "07/North" puts "07" into DBEdit9 and "North" beside it in unitName; the
    // other lists set only the code.
    target->setText(beforeSlash(box->currentText()));
    if (box == ccb4)
        unitName->setText(box->currentText().section(u'/', 1).trimmed());
}

void Twnd_ar::Button5Click()
{
    // The search is by substring and case-sensitive, with only the wanted text raised to upper
    // case. It runs over the items of ccb3, and an empty text lists all of them, since every
    // string contains the empty one.
    const QString wanted = text::upper(Edit1->text());
    Edit1->setText(wanted);
    lb1->clear();
    for (int i = 0; i < ccb3->count(); ++i)
        if (ccb3->itemText(i).contains(wanted))
            lb1->addItem(ccb3->itemText(i));
}

void Twnd_ar::lb1DblClick()
{
    // The items of lb1 are copies of those in ccb3, so the code is cut out in the same way as when
    // it is picked there.
    if (QListWidgetItem* item = lb1->currentItem())
        DBEdit3->setText(beforeSlash(item->text()));
}

statements::FieldValues Twnd_ar::edits() const
{
    // Gathers the controls into field values for the document's table. Button1Click uses the
    // result twice, first to find out whether anything differs and then as the change itself, so a
    // field added here takes part in both.
    const auto t = [](QLineEdit* e) { return QVariant(e->text().trimmed()); };
    const QDate date = text::parseDate(DBEdit6->text());
    statements::FieldValues v{{"NBAL", t(DBEdit1)},   {"NMBAL", t(DBEdit12)},         {"ZFO", t(DBEdit2)},
                              {"PROEKT", t(DBEdit3)}, {"VIDDT", t(DBEdit4)},          {"VAYN", t(DBEdit9)},
                              {"NP", t(DBEdit5)},     {payment() ? "D3" : "D1", date}};
    // The sides swap with the kind of document. The organisation's own account goes to ACCPL and
    // BNKPL of a payment but to ACCPOL and BNKPOL of a receipt, and the other party's name in
    // DBEdit11 goes to NMPOL or NMPL.
    if (payment()) {
        v << QPair<QString, QVariant>{"NMPOL", t(DBEdit11)} << QPair<QString, QVariant>{"ACCPL", t(DBEdit13)}
          << QPair<QString, QVariant>{"BNKPL", t(DBEdit16)} << QPair<QString, QVariant>{"BICBPL", t(DBEdit14)}
          << QPair<QString, QVariant>{"KABPL", kabpl_};
        // Without a selected item the field is left out of the list altogether, so it is neither
        // compared nor handed over for writing. The same holds for dbg2.
        if (dbg1->itemIndex() >= 0)
            v << QPair<QString, QVariant>{"TBUD", dbg1->valueOf(dbg1->itemIndex()).toLongLong()};
        if (dbg2->itemIndex() >= 0)
            v << QPair<QString, QVariant>{"ZZ", dbg2->valueOf(dbg2->itemIndex()).toLongLong()};
    } else {
        v << QPair<QString, QVariant>{"NMPL", t(DBEdit11)} << QPair<QString, QVariant>{"ACCPOL", t(DBEdit13)}
          << QPair<QString, QVariant>{"BNKPOL", t(DBEdit16)};
        if (dbg2->itemIndex() >= 0)
            v << QPair<QString, QVariant>{"TO", dbg2->valueOf(dbg2->itemIndex()).toLongLong()};
    }
    return v;
}

namespace {

// The ВИРС request code dialog of a changed payment, and the "Создать" choice.
statements::CorrectionHooks correctionHooks(Twnd_ar& w, bool create)
{
    statements::CorrectionHooks h;
    h.createArticle = create;
    // The hook holds the window by reference, so it must not be kept beyond the window's life. It
    // returns nothing when w_ksim is unavailable or is not closed with Ok, and otherwise the two
    // texts of its edits.
    h.askVirsCode = [&w](const QString& number, const QString& position) -> std::optional<QPair<QString, QString>> {
        auto* dialog = qobject_cast<Tw_ksim*>(w.ws.window(u"w_ksim"));
        if (!dialog)
            return std::nullopt;
        // Set before the modal run, so that the dialog already has the number and position when it
        // is shown.
        dialog->virs_no = number;
        dialog->virs_pos = position;
        if (w.dialogs().runModal(*dialog) != ui::ModalResult::Ok)
            return std::nullopt;
        return QPair<QString, QString>{dialog->Edit1->text(), dialog->Edit2->text()};
    };
    return h;
}

} // namespace

void Twnd_ar::Button1Click()
{
    const QDate date = text::parseDate(DBEdit6->text());
    bool changed = false;
    {
        // Compares with the record as it is stored now, not with the snapshot. Both sides are
        // compared as trimmed text, dates in the form formatDate gives, so added blanks alone are
        // no change. The block closes the table before any message is shown or the change is made.
        dbf::Table t = dbf::Table::open(target_.folder, target_.table);
        t.go(target_.recNo);
        for (const auto& [field, value] : edits())
            changed = changed || t.field(field).asString().trimmed() != (value.typeId() == QMetaType::QDate
                                                                             ? text::formatDate(value.toDate())
                                                                             : value.toString().trimmed());
    }
    if (!changed) {
        dialogs().message(QString::fromUtf16(statements::kEnterChanges), ui::MessageKind::Warning);
        return;
    }
    // The payment date may move only within its month: from 5 to 28 March passes, to 1 April is
    // refused. Only the date goes back to the stored one; the other edits stay for another try.
    if (!statements::sameMonth(date, target_.before.date)) {
        dialogs().message(
            QString::fromUtf16(payment() ? statements::kPaymentOtherMonth : statements::kReceiptOtherMonth),
            ui::MessageKind::Warning);
        DBEdit6->setText(text::formatDate(target_.before.date));
        return;
    }
    const auto done =
        statements::changeDocument(ws.state, dialogs(), target_, edits(), correctionHooks(*this, cadd->isChecked()));
    // The dialog stays open after a refusal, with the number and the date as typed and the rest as
    // stored.
    if (!done) {
        restoreClassification();
        return;
    }
    // Ok is set only when the change was made, so the caller can rely on it to tell a changed
    // document from a cancelled dialog.
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_ar::Button3Click()
{
    // Refused, the box shows the document's amount again, selected, so that the amount asked for is typed over it.
    const auto refused = [this] {
        DBEdit8->setText(text::formatNumber(target_.before.amount, u"0.00"));
        DBEdit8->setFocus();
        DBEdit8->selectAll();
    };
    // Only whether the text is a number is decided here. The amount itself goes to splitDocument,
    // and a refusal there restores the box in the same way. The message has to come before
    // refused(), as it quotes the text that refused() replaces.
    const auto amount = text::parseNumber(DBEdit8->text());
    if (!amount) {
        dialogs().message(QStringLiteral("Сумма второго документа '%1' не является числом").arg(DBEdit8->text()),
                          ui::MessageKind::Warning);
        refused();
        return;
    }
    const auto done =
        statements::splitDocument(ws.state, dialogs(), target_, *amount, correctionHooks(*this, cadd->isChecked()));
    if (!done) {
        refused();
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_ar::Button2Click()
{
    // Nothing has been handed over for writing at this point, so cancelling just drops what was
    // typed.
    setModalResult(ui::ModalResult::Cancel);
}
