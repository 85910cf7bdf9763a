// The ВИРС correction dialog: the budget dictionaries of the business year, the checks, and the change of the
// requests window's current archived document.
#include "planning/tw_virs.h"

#include "planning/virs_correction.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/twnd_z.h"
#include "shell/main_window.h"
#include "tables/classifier_rows.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Changes the budget attributes of the archived document selected in the requests window.
// FormCreate hooks that window's button to openFromRequests, which checks the document, fills the
// labels and amount, and shows the dialog. The choices start empty, so Button3Click must load the
// dictionaries before Button1Click can be given a full choice. Dictionary entries travel through
// the combo boxes as "code/name" text, split at the first slash when read back. Button1Click reads
// the document again from disk, has the choice checked, applies the change and refreshes the
// requests window.
QString codeOf(const QComboBox* box)
{
    const QString item = box->currentText();
    const qsizetype slash = item.indexOf(u'/');
    return slash < 0 ? item : item.left(slash);
}

// Only the first slash separates: "12/Аренда/склад" gives the name "Аренда/склад". An item without
// a slash has an empty name, while codeOf returns it whole as the code.
QString nameOf(const QComboBox* box)
{
    const QString item = box->currentText();
    const qsizetype slash = item.indexOf(u'/');
    return slash < 0 ? QString() : item.mid(slash + 1);
}

// Sorts as text, so "10/" comes before "2/". Clearing the selection afterwards matters: otherwise
// the first entry would count as chosen in Button1Click without the user having picked it.
void fill(QComboBox* box, QStringList items)
{
    items.sort();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
}

} // namespace

Tw_virs::Tw_virs(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_virs"), QStringLiteral("Замена (ВИРС)"))
{
    auto* headline = new QLabel(QStringLiteral("Изменение параметров БДДС для архивного документа "), this);
    QLabel** labels[] = {&Label4, &Label5, &Label6, &Label8, &Label9, &Label14};
    const char* names[] = {"Label4", "Label5", "Label6", "Label8", "Label9", "Label14"};
    for (int i = 0; i < 6; ++i)
        *labels[i] = make<QLabel>(QString::fromLatin1(names[i]));
    // The purpose of a payment can be long; without wrapping it would stretch the dialog.
    Label14->setWordWrap(true);
    QComboBox** boxes[] = {&cb1, &cb2, &cb3, &cb4};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = make<QComboBox>(QStringLiteral("cb%1").arg(i + 1));
        (*boxes[i])->setMinimumWidth(420);
    }
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    ccb1 = make<QCheckBox>(QStringLiteral("ccb1"), QStringLiteral("Отключить от заявки ВИРС"));
    // Ticked and disabled, so it only informs the user; Button1Click does not consult it.
    ccb1->setChecked(true);
    ccb1->setEnabled(false);
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Получить справочники БДДС"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Изменить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* now = new QFormLayout;
    now->addRow(QStringLiteral("Статья"), Label5);
    now->addRow(QStringLiteral("Проект"), Label6);
    now->addRow(QStringLiteral("Вид деятельности"), Label8);
    now->addRow(QStringLiteral("ЦФО"), Label9);
    now->addRow(QStringLiteral("Основание"), Label14);
    // Repeats the captions of the form above: there the labels show the stored values, here the
    // boxes take the new ones in the same order.
    auto* next = new QFormLayout;
    next->addRow(QStringLiteral("Статья"), cb1);
    next->addRow(QStringLiteral("Проект"), cb2);
    next->addRow(QStringLiteral("Вид деятельности"), cb3);
    next->addRow(QStringLiteral("ЦФО"), cb4);
    next->addRow(QStringLiteral("Изм.Сумма (полностью или часть)"), e1);
    next->addRow(QString(), ccb1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(headline);
    root->addWidget(Label4);
    root->addLayout(now);
    root->addLayout(next);
    root->addLayout(buttons);
    setCloseOnEscape(true);

    on(Button1, &QPushButton::clicked, &Tw_virs::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_virs::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_virs::Button3Click);
}

void Tw_virs::FormCreate()
{
    // The requests window is created before this dialog: its button is connected here.
    if (!ws.wnd_z)
        return;
    // Passing this as the context ends the connection when the dialog is destroyed. The call runs
    // through the requests window's dispatch, since the click belongs to that window.
    connect(ws.wnd_z->Button47, &QPushButton::clicked, this,
            [this] { ws.wnd_z->dispatch([this] { openFromRequests(); }); });
}

void Tw_virs::openFromRequests()
{
    Twnd_z& z = *ws.wnd_z;
    // The order of the tests counts: the table and a non-empty list are established before SUM is
    // read from the current row.
    const bool chosen = z.Tabz && !z.DataSource1->isEmpty() && z.DataSource1->value(QStringLiteral("SUM")).isValid();
    if (!chosen) {
        dialogs().message(QStringLiteral("Предварительно выберите документ архива.Операция отменяется "),
                          ui::MessageKind::Warning);
        return;
    }
    const auto value = [&z](const char* field) { return z.DataSource1->value(QString::fromLatin1(field)); };
    const auto text = [&](const char* field) { return value(field).toString().trimmed(); };
    // Both currency fields must be RUR after trimming and upper-casing, so "rur " passes while a
    // blank field is refused like a foreign currency.
    if (text("VALZ").toUpper() != u"RUR" || text("VAL").toUpper() != u"RUR") {
        dialogs().message(QStringLiteral("Валюта НЕ РУБЛИ.Пользуйтесь операцией ЗАМЕНА.Операция отменяется "),
                          ui::MessageKind::Warning);
        return;
    }
    // The same text serves the headline and the amount field, so the dialog proposes the whole
    // payment until the user enters a part of it.
    const QString sum = text::formatGeneral(value("SUM").toDouble());
    Label4->setText(QStringLiteral("П.П. ") + text("NP") + QStringLiteral(" оплачена ") +
                    text::formatDate(value("D3").toDate()) + QStringLiteral(" общ. сумма оплаты ") + sum);
    Label5->setText(text("NBAL"));
    Label6->setText(text("PROEKT"));
    Label8->setText(text("VIDDT"));
    Label9->setText(text("ZFO"));
    Label14->setText(text("GROUND"));
    e1->setText(sum);
    showModal();
}

// Empties only the choices. The labels and e1 are left alone because openFromRequests fills them
// before the dialog is shown.
void Tw_virs::FormShow()
{
    for (QComboBox* b : {cb1, cb2, cb3, cb4})
        b->clear();
    ccb1->setChecked(true);
    // With the focus on the cancel button, a stray key press right after opening does not start
    // the change.
    Button2->setFocus();
}

void Tw_virs::Button3Click()
{
    const QString db = ws.state.db_path;
    // The year comes from the working date, not from the computer's clock, so the dictionaries fit
    // the business year being worked on.
    const int year = text::parseDate(ws.state.work_date).year();
    const QString spr = files::join(db, tables::dictionaryFolderName(year));
    QStringList projects, centres, kinds, articles;
    // Projects with an underscore in the name are left out of the choice.
    for (const tables::ClassifierRow& r : tables::classifierRows(spr, tables::projectsDictionary))
        if (!r.name.contains(u'_'))
            projects << r.code + u'/' + r.name;
    for (const tables::ClassifierRow& r : tables::classifierRows(spr, tables::centresDictionary))
        centres << r.code + u'/' + r.name;
    for (const tables::ClassifierRow& r : tables::classifierRows(spr, tables::activityKindsDictionary)) {
        bool numeric = false;
        // Numeric codes are brought to at least two digits: "3" becomes "03" and "12" stays. This
        // also makes the text sort in fill put 03 before 12. Codes that are not numbers are kept
        // as they are.
        const int code = r.code.trimmed().toInt(&numeric);
        kinds << (numeric ? QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')) : r.code) + u'/' + r.name;
    }
    dbf::Table b = dbf::Table::open(db, QStringLiteral("b20123"));
    // Only rows with a stored zero in t become articles; the separate blank test keeps rows
    // without a value out.
    for (b.first(); !b.eof(); b.next())
        if (b.field("t").asInt() == 0 && !b.field("t").isBlank())
            articles << b.field("TPB").asString().trimmed() + u'/' + b.field("NMB").asString().trimmed();
    // The boxes are filled only after all four sources have been read, so an error while reading
    // leaves their earlier contents in place.
    fill(cb1, articles);
    fill(cb2, projects);
    fill(cb3, kinds);
    fill(cb4, centres);
}

void Tw_virs::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}

void Tw_virs::Button1Click()
{
    if (!ws.wnd_z || !ws.wnd_z->Tabz)
        return;
    dbf::Table& archive = *ws.wnd_z->Tabz;
    const qint64 recNo = archive.recNo();
    // Record number 0 means there is no current document to change.
    if (recNo == 0)
        return;
    // Folder and table name are taken from the open archive's path, so the second copy opened
    // below is the same file.
    const QString table = QFileInfo(archive.path()).completeBaseName();
    const QString folder = QFileInfo(archive.path()).absolutePath();
    // The document as stored now, not as the dialog was filled: a change made meanwhile is refused below.
    dbf::Table doc = dbf::Table::open(folder, table);
    doc.go(recNo);
    // The codes identify the choice; only the article also passes its name, cut to 200 characters.
    // Boxes without a selection give empty strings here, which is why allChosen is determined
    // separately from the indexes.
    const planning::VirsChoice choice{codeOf(cb1), nameOf(cb1).left(200), codeOf(cb2), codeOf(cb3), codeOf(cb4)};
    const bool allChosen =
        cb1->currentIndex() >= 0 && cb2->currentIndex() >= 0 && cb3->currentIndex() >= 0 && cb4->currentIndex() >= 0;
    // Filled by virsRefusal from the text in e1, and meaningful only once the refusal has turned
    // out empty.
    double amount = 0;
    const QString refusal = planning::virsRefusal(choice, allChosen, doc.field("NBAL").asString(), e1->text(),
                                                  doc.field("SUM").asDouble(), &amount);
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    // This is a notice, not a question: the change goes ahead after the message is closed.
    if (planning::virsSplits(amount, doc.field("SUM").asDouble()))
        dialogs().message(QStringLiteral("Будет выделена отдельная часть"));
    // The record number goes together with the document's ID and sum as just read, which tie the
    // change to that document and not merely to a position in the table.
    const planning::VirsTarget target{
        ws.state.db_path, folder, table, recNo, doc.field("ID").asString(), doc.field("SUM").asDouble(),
        ws.state.user_fio};
    const planning::VirsFileSettings files{ws.state.dorn_mode, ws.state.exchange_dir, ws.state.user_deps};
    const planning::VirsResult r = planning::changeVirsDocument(target, choice, amount, files, text::now());
    // Refreshed before the failure is looked at, because the document has been changed in that
    // case too.
    ws.wnd_z->DataSource1->refresh();
    // A failure here concerns the correction file, not the document. It is logged and shown, and
    // the dialog still closes with Ok, since repeating the change would apply it to an already
    // changed document.
    if (!r.failure.isEmpty()) {
        if (ws.wnd_main)
            ws.wnd_main->lgop(QStringLiteral("Кор.(разд.)платежа вирс "), r.failure);
        dialogs().message(r.failure + QStringLiteral("\nДокумент изменен, файл корректировки требует проверки"),
                          ui::MessageKind::Error);
    }
    setModalResult(ui::ModalResult::Ok);
}
