// The receipts window: its controls, the columns with the rouble equivalent and the dictionary names, what each
// view and right shows, and the opening of docp or an archive month.
#include "statements/twnd_pos.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "statements/receipts.h"
#include "tables/names.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Code -> name of a budget dictionary of spr<yyyy> (first column the code, second the name); empty when missing.
// Numeric codes (the activity kinds) are keyed with two digits, as receipts hold them.
std::shared_ptr<QHash<QString, QString>> dictionary(const QString& folder, const QString& table)
{
    // Held by a shared pointer because the column lambdas built in setColumns keep using the map
    // long after that call has returned.
    auto names = std::make_shared<QHash<QString, QString>>();
    // A dictionary table that cannot be found gives an empty map, so the window still opens and
    // the name cells stay blank.
    if (dbf::Table::resolve(folder, table).isEmpty())
        return names;
    dbf::Scan scan(folder, table);
    if (scan.layout().fieldCount() < 2)
        return names;
    const bool numeric = scan.layout().field(0).type != 'C';
    // Record numbers run from 1 to recordCount() inclusive. Deleted records still occupy their
    // numbers, so they are skipped one by one.
    for (qint64 r = 1; r <= scan.recordCount(); ++r) {
        const dbf::RecordView rec = scan.record(r);
        if (rec.deleted())
            continue;
        QString code = rec.string(0).trimmed();
        // A number has no leading zero of its own, so activity kind 5 becomes "05" and would
        // otherwise miss a receipt holding "05"; 12 stays "12". When the field holds no number the
        // trimmed text is kept as the key.
        if (numeric)
            if (const auto n = rec.numberIfAny(0))
                code = QStringLiteral("%1").arg(qint64(*n), 2, 10, QLatin1Char('0'));
        // insert() replaces an existing key, so of two live records with the same code the later
        // one gives the name.
        names->insert(code, rec.string(1).trimmed());
    }
    return names;
}

// Builds a column that is worked out for each row from the code in `keyField`, looked up in
// `names`. A blank code gives no value at all, while a code missing from the dictionary gives an
// empty string, so neither case fails. Both captures are by value: the lambda shares ownership of
// the map and has its own copy of the field name.
ui::Column nameColumn(const QString& caption, const char* keyField, std::shared_ptr<QHash<QString, QString>> names,
                      int chars)
{
    const QString key = QString::fromLatin1(keyField);
    ui::Column c = ui::Column::calculated(caption, [names, key](const ui::RowValues& row) -> QVariant {
        const QString code = row[key].toString().trimmed();
        return code.isEmpty() ? QVariant() : QVariant(names->value(code));
    });
    c.chars = chars;
    return c;
}

} // namespace

Twnd_pos::Twnd_pos(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_pos"), QStringLiteral("Поступления"))
{
    Tabpos = new ui::DataSource(this);
    Tabpos->setObjectName(QStringLiteral("Tabpos"));
    storeEditsOnLeaving(*Tabpos);
    // Edited with every decimal it holds, so that an amount refused for a part of a kopeck shows it to be typed over.
    ui::setFieldFormat(*Tabpos, QStringLiteral("SUMZ"), {QStringLiteral("#,#.00"), QStringLiteral("#.00##"), {}});
    // Has to run after Tabpos exists, since the editors are bound to it, and before the
    // connections below, which need the buttons and combo boxes it creates.
    buildLayout();
    on(Button1, &QPushButton::clicked, &Twnd_pos::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_pos::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_pos::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_pos::Button4Click);
    on(Button5, &QPushButton::clicked, &Twnd_pos::Button5Click);
    on(Button6, &QPushButton::clicked, &Twnd_pos::Button6Click);
    on(Button7, &QPushButton::clicked, &Twnd_pos::Button7Click);
    on(Button8, &QPushButton::clicked, &Twnd_pos::Button8Click);
    on(Button9, &QPushButton::clicked, &Twnd_pos::Button9Click);
    on(Button10, &QPushButton::clicked, &Twnd_pos::Button10Click);
    on(Button11, &QPushButton::clicked, &Twnd_pos::Button11Click);
    on(Button12, &QPushButton::clicked, &Twnd_pos::Button12Click);
    on(Button14, &QPushButton::clicked, &Twnd_pos::Button14Click);
    on(Button15, &QPushButton::clicked, &Twnd_pos::Button15Click);
    on(Button16, &QPushButton::clicked, &Twnd_pos::Button16Click);
    on(Button17, &QPushButton::clicked, &Twnd_pos::Button17Click);
    on(Button18, &QPushButton::clicked, &Twnd_pos::Button18Click);
    on(Button19, &QPushButton::clicked, &Twnd_pos::Button19Click);
    // Every data change re-evaluates whether the dimension boxes and the form of receipt may be
    // picked, so the panels follow the cursor and the edits without each button having to do it.
    connect(Tabpos, &ui::DataSource::dataChanged, this, [this] { recordChanged(); });
    // Each dimension list shows the receipt's code and writes the code of the item the user picks.
    for (auto [box, field] : {std::pair{cb1, "ZFO"}, {cb2, "PROEKT"}, {cb3, "VIDDT"}, {cb4, "VAYN"}})
        ui::bindChoice(box, *Tabpos, QString::fromLatin1(field), ui::ItemValue::Code);
    // A typed rate must read as a number, or the rouble equivalent and the budget would take nothing. Stored by a
    // pick that books the receipt's amount, the receipt is checked inside the pick's transaction: the refusal is
    // told once its locks are let go.
    ui::DataEvents events;
    // The three checks run in turn and the first refusal ends the post, because refuseStoring
    // throws. A blank rate is let through; only text that does not parse as a number is refused.
    events.beforePost = [this] {
        const QString rate = Tabpos->value(QStringLiteral("KURS")).toString().trimmed();
        if (!rate.isEmpty() && !text::parseNumber(rate))
            refuseStoring("KURS", QStringLiteral("Курс '%1' не является числом").arg(rate));
        // An amount typed with a part of a kopeck (a receipt split by hand after "Копия") could be booked only
        // rounded, and the parts would no longer add up to the receipt they were split from.
        const QVariant sum = Tabpos->value(QStringLiteral("SUMZ"));
        // An amount counts as typed on every new row, and on an existing one only when it differs
        // from the stored value. A receipt that already holds part of a kopeck can therefore still
        // have its other fields edited. For example, 100.005 typed over 100.00 is refused, but a
        // stored 100.005 left alone is not.
        const bool typed = Tabpos->state() == ui::EditState::Insert ||
                           sum != Tabpos->value(Tabpos->currentRow(), Tabpos->requireField(QStringLiteral("SUMZ")));
        // An empty amount is not valid as a value and passes this check.
        if (typed && sum.isValid() && !text::wholeKopecks(sum.toDouble()))
            refuseStoring("SUMZ", text::partOfKopeckText(text::formatGeneral(sum.toDouble())));
        refuseBookingTyped();
    };
    events.beforeDelete = [this] { refuseDeletingBooked(); };
    Tabpos->setEvents(events);
}

// Marks the field first, then leaves the message to be shown after the locks, and throws ui::Abort
// to stop the operation under way. It never returns, so callers need no return after it.
void Twnd_pos::refuseStoring(const QString& field, const QString& text)
{
    Tabpos->markRefusedField(field);
    dialogs().messageAfterLocks(text, ui::MessageKind::Warning);
    throw ui::Abort();
}

// A classified receipt's amount stands in its budget row as its amount at its rate, in the row of its article in its
// quarter: typed over, "-" would take back another amount than was added, or from another row. And an article typed
// in would stand in no row at all. So these change only by the buttons that book ("Статья бюджета", whose pick
// stores the receipt inside its transaction, "По умолчанию", "-").
void Twnd_pos::refuseBookingTyped()
{
    // The booking buttons store the receipt inside a transaction, so an active transaction is what
    // tells their writes from the clerk's typing. A new button that changes these fields must
    // store within one too, or it will be refused here. Archive months are not checked.
    if (archive_ || dbf::Transaction::active())
        return;
    const bool inserting = Tabpos->state() == ui::EditState::Insert;
    // Reads the field as it was before this edit. A row being inserted has no earlier state, so
    // every field reads as blank, the receipt counts as unclassified and only a typed article can
    // be refused.
    const auto stored = [&](const QString& field) {
        return inserting ? QString()
                         : Tabpos->value(Tabpos->currentRow(), Tabpos->requireField(field)).toString().trimmed();
    };
    // Judged by the stored article, not the one in the editor; otherwise blanking NBAL in the same
    // edit would make a booked receipt look free to change.
    const bool classified = !stored(QStringLiteral("NBAL")).isEmpty();
    // An unclassified receipt is checked for NBAL alone, and its other booking fields may be typed
    // freely. Both sides are compared as trimmed text, so padding is no change. With NBAL stored
    // blank and "101" typed, the refusal is kArticleTyped; with "101" stored and any booking field
    // altered, it is kExcludeFirst.
    for (const QString& field : statements::bookingFields(ws.state)) {
        if (!classified && field != u"NBAL")
            continue;
        if (Tabpos->value(field).toString().trimmed() != stored(field))
            refuseStoring(field, QString::fromUtf16(classified ? statements::kExcludeFirst
                                                               : statements::kArticleTyped));
    }
}

// A classified receipt's amount stands in its budget row, which "-" alone finds and gives it back to: the receipt is
// not deleted while it holds it. Read under the receipt's lock, kept by the delete's transaction.
void Twnd_pos::refuseDeletingBooked()
{
    const int row = Tabpos->currentRow();
    // During an edit the stored value at this row is enough. Otherwise the row on view may be
    // older than the disk, so the record is looked up by its number in the table now open.
    const bool held =
        Tabpos->editing() // the clerk's edit holds the lock: the stored row is as the disk has it
            ? !Tabpos->value(row, Tabpos->requireField(QStringLiteral("NBAL"))).toString().trimmed().isEmpty()
            : budget::holdsBooking(ws.state.db_path, tableName, Tabpos->cursor()->recordOf(row),
                                   budget::BookedDocument::Receipt);
    if (!held)
        return;
    dialogs().messageAfterLocks(QString::fromUtf16(statements::kExcludeFirst), ui::MessageKind::Warning);
    // Leaving by exception is what stops the delete; a plain return would let it go on.
    throw ui::Abort();
}

Twnd_pos::~Twnd_pos()
{
    // Tabpos is a child object and outlives the `table` member, which is destroyed first. Closing
    // it here drops the cursor built over `table` while that table still exists.
    Tabpos->close();
}

void Twnd_pos::buildLayout()
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Поступления"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    // QLabel has no double click signal, so the window watches the label's events itself; see
    // eventFilter.
    Panel1->installEventFilter(this);
    Panel1->setToolTip(QStringLiteral("Двойной щелчок - дополнительный фильтр"));
    countLabel = make<QLabel>(QStringLiteral("countLabel"));

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Tabpos);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tabpos);

    filterPanel = new QWidget(this);
    filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto* filterRow = new QHBoxLayout(filterPanel);
    filterRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<QLineEdit**, const char*> filterEdits[] = {
        {&Edit9, "Проект"}, {&Edit10, "Вид дт"}, {&Edit11, "ЦФО"}, {&Edit12, "Статья"}};
    // The object names are numbered by position, Edit9 to Edit12, so the order of the array above
    // must keep matching the members it points to.
    int n = 9;
    for (const auto& [edit, hint] : filterEdits) {
        *edit = make<QLineEdit>(QStringLiteral("Edit%1").arg(n++));
        (*edit)->setPlaceholderText(QString::fromUtf8(hint));
        filterRow->addWidget(*edit);
    }
    Button19 = make<QPushButton>(QStringLiteral("Button19"), QStringLiteral("Фильтр"));
    filterRow->addWidget(Button19);
    // Stays hidden until the title is double clicked; FormShow hides it again each time the window
    // is shown.
    filterPanel->hide();

    auto* title = new QHBoxLayout;
    title->addWidget(Panel1);
    title->addWidget(countLabel);
    title->addStretch();
    title->addWidget(filterPanel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(title);
    // The grid alone has a stretch factor, so it takes the spare height when the window grows.
    root->addWidget(DBGrid1, 1);
    root->addWidget(buildRecordPanel());
    root->addWidget(buildButtons());
    resize(1200, 800);
}

QWidget* Twnd_pos::buildRecordPanel()
{
    recordPanel = new QWidget(this);
    recordPanel->setObjectName(QStringLiteral("recordPanel"));
    auto* grid = new QGridLayout(recordPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // `column` is the place of the label and the editor goes into the next one: "SUMZ" at row 1,
    // column 0 has its label in column 0 and its edit in column 1. Pairs therefore start at 0, 2
    // or 4, and column 6 is left for the form of receipt and the activity panel. A null `format`
    // binds the field without a display format.
    struct Bound {
        const char* field;
        const char* caption;
        const char* format;
        int row, column;
    };
    const Bound bound[] = {
        {"D1", "Дата пост", "dd.mm.yyyy", 0, 0},  {"D2", "Дата п.п", "dd.mm.yyyy", 0, 2},
        {"NP", "N п.п.", nullptr, 0, 4},          {"SUMZ", "Сумма", nullptr, 1, 0},
        {"VALZ", "Валюта", nullptr, 1, 2},        {"INNPL", "ИНН", nullptr, 2, 0},
        {"NMPL", "Отправитель", nullptr, 2, 2},   {"ACCPL", "Счет", nullptr, 2, 4},
        {"ACCPOL", "Счет получ.", nullptr, 3, 0}, {"BNKPOL", "Банк получ.", nullptr, 3, 2},
        {"FIOZ", "Департамент", nullptr, 3, 4},   {"KNNOMER", "Усл.получатель", nullptr, 4, 0},
    };
    for (const Bound& b : bound) {
        auto* edit = make<QLineEdit>(QStringLiteral("DB") + QString::fromLatin1(b.field));
        ui::bind(edit, *Tabpos, QString::fromLatin1(b.field), b.format ? QString::fromLatin1(b.format) : QString());
        auto* label = new QLabel(QString::fromUtf8(b.caption), recordPanel);
        label->setBuddy(edit); // a refusal names the field as the label shows it
        grid->addWidget(label, b.row, b.column);
        grid->addWidget(edit, b.row, b.column + 1);
    }
    // Bound apart from the table above because applyVisibility hides it in the archive view and
    // needs the pointer. It fills the cell pair at row 1, column 4, which the table leaves free.
    rateEdit = make<QLineEdit>(QStringLiteral("rateEdit"));
    ui::bind(rateEdit, *Tabpos, QStringLiteral("KURS"));
    grid->addWidget(new QLabel(QStringLiteral("Курс"), recordPanel), 1, 4);
    grid->addWidget(rateEdit, 1, 5);
    auto* ground = make<QPlainTextEdit>(QStringLiteral("DBGROUND"));
    ground->setMaximumHeight(48);
    ui::bind(ground, *Tabpos, QStringLiteral("GROUND"));
    grid->addWidget(new QLabel(QStringLiteral("Основание"), recordPanel), 4, 2);
    // Spans columns 3 to 5, the rest of the row that the "KNNOMER" pair begins.
    grid->addWidget(ground, 4, 3, 1, 3);

    dg2 = make<ui::RadioGroup>(QStringLiteral("dg2"), QStringLiteral("Форма поступления"),
                               QStringList{QStringLiteral("деньги"), QStringLiteral("векселя"), QStringLiteral("зачеты")});
    // Values match the captions by position: "деньги" stores "0", "векселя" "1" and "зачеты" "2"
    // in TO. Reordering one list without the other would change the meaning of stored receipts.
    dg2->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    ui::bind(dg2, *Tabpos, QStringLiteral("TO"));
    grid->addWidget(dg2, 0, 6, 3, 1);

    // VAYN has two controls: this read-only box and the cb4 list in Panel6. applyVisibility shows
    // one panel or the other depending on the central mode, never both.
    activityPanel = new QWidget(recordPanel);
    activityPanel->setObjectName(QStringLiteral("activityPanel"));
    auto* activity = new QHBoxLayout(activityPanel);
    activity->setContentsMargins(0, 0, 0, 0);
    auto* vayn = make<QLineEdit>(QStringLiteral("DBVAYN"));
    vayn->setReadOnly(true);
    vayn->setMaximumWidth(60);
    ui::bind(vayn, *Tabpos, QStringLiteral("VAYN"));
    auto* activityLabel = new QLabel(QStringLiteral("ВД (1-операционная, 2-финансовая)"), activityPanel);
    activityLabel->setWordWrap(true);
    activityLabel->setBuddy(vayn);
    activity->addWidget(activityLabel);
    activity->addWidget(vayn);
    grid->addWidget(activityPanel, 3, 6);

    Panel5 = make<QFrame>(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* last = new QHBoxLayout(Panel5);
    // Each box as wide as what it shows: the article and the names widest, the codes of a few digits narrow.
    struct LastPick {
        QLineEdit** edit;
        const char* name;
        const char* hint;
        int stretch; // 0: a code of a few characters, a box of its own width
    };
    // Listed in the order they stand on screen, which is not the order of their numbers: Edit6
    // (project) comes before Edit5 (kind). Each name is written out for that reason, not counted.
    const LastPick lastPick[] = {{&ee4, "ee4", "Статья", 2},          {&ee5, "ee5", "Наименование статьи", 2},
                                 {&Edit3, "Edit3", "Департамент", 2}, {&Edit4, "Edit4", "ЦФО", 1},
                                 {&Edit6, "Edit6", "Проект", 1},      {&Edit5, "Edit5", "Вид", 0},
                                 {&Edit7, "Edit7", "Тип", 0},         {&Edit8, "Edit8", "ОРГ", 0}};
    for (const LastPick& p : lastPick) {
        *p.edit = make<QLineEdit>(QString::fromLatin1(p.name));
        (*p.edit)->setPlaceholderText(QString::fromUtf8(p.hint));
        // Measured in the current font as five characters plus 16 pixels for the frame and
        // margins, so the box still fits its codes when the font changes.
        if (p.stretch == 0)
            (*p.edit)->setFixedWidth((*p.edit)->fontMetrics().horizontalAdvance(QStringLiteral("Вид00")) + 16);
        last->addWidget(*p.edit, p.stretch);
    }
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("По умолчанию"));
    last->addWidget(Button9);
    grid->addWidget(Panel5, 5, 0, 1, 7);

    Panel6 = make<QFrame>(QStringLiteral("Panel6"));
    auto* dims = new QHBoxLayout(Panel6);
    dims->setContentsMargins(0, 0, 0, 0);
    // Object names are counted from this order, and the constructor binds the same boxes to ZFO,
    // PROEKT, VIDDT and VAYN. A caption moved here without its box would label the wrong field.
    const std::pair<QComboBox**, const char*> boxes[] = {
        {&cb1, "ЦФО"}, {&cb2, "Проект"}, {&cb3, "Вид"}, {&cb4, "ОРГ"}};
    int n = 1;
    for (const auto& [box, caption] : boxes) {
        *box = make<QComboBox>(QStringLiteral("cb%1").arg(n++));
        (*box)->setMinimumContentsLength(12);
        dims->addWidget(new QLabel(QString::fromUtf8(caption), Panel6));
        dims->addWidget(*box, 1);
    }
    grid->addWidget(Panel6, 6, 0, 1, 7);
    // Columns 1, 3 and 5 hold the editors, so they share the spare width while the label columns
    // keep their own size.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    return recordPanel;
}

QWidget* Twnd_pos::buildButtons()
{
    auto* panel = new QWidget(this);
    // The tools wrap onto a second line on a narrow screen, so every caption stays whole.
    auto* row = new ui::FlowLayout(panel, 6);
    row->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on screen. Visibility is decided later by applyVisibility, so
    // every button is created whatever the rights.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&Button2, "Новые"},        {&Button3, "Статья бюджета"}, {&Button5, "-"},
        {&Button4, "Отправитель"},  {&Button11, "Департамент"},   {&Button16, "Копия"},
        {&Button10, "В АРХИВ"},     {&Button18, "Реестр поступлений ЛЮМА"},
        {&Button6, "Просмотр"},     {&Button15, "Замена"},        {&Button7, "В текст.файл"},
        {&Button12, "В фин.деп."},  {&Button14, "-> ВИРС"},       {&Button17, "-> БУХ"},
        {&Button1, "Выход"}};
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("Найти"));
    Edit2->setMaximumWidth(140);
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Поиск"));
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp2 = make<QDateEdit>(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    row->addWidget(DBNavigator1);
    row->addWidget(Edit2);
    row->addWidget(Button8);
    row->addWidget(dtp1);
    row->addWidget(dtp2);
    for (const auto& [button, caption] : buttons) {
        *button = make<QPushButton>(QStringLiteral("Button%1").arg(QString::fromLatin1(caption) == u"-" ? 5 : 0),
                                    QString::fromUtf8(caption));
        row->addWidget(*button);
    }
    // Names by member, so that the objectName is the component name whatever the caption.
    const std::pair<QPushButton*, int> names[] = {{Button1, 1},   {Button2, 2},   {Button3, 3},   {Button4, 4},
                                                  {Button5, 5},   {Button6, 6},   {Button7, 7},   {Button10, 10},
                                                  {Button11, 11}, {Button12, 12}, {Button14, 14}, {Button15, 15},
                                                  {Button16, 16}, {Button17, 17}, {Button18, 18}};
    for (const auto& [button, number] : names)
        button->setObjectName(QStringLiteral("Button%1").arg(number));
    Button5->setToolTip(QStringLiteral("Исключить поступление из бюджета"));
    return panel;
}

// Acts on a double click on the title only and returns true to consume it. Everything else goes on
// to the base class, which may be watching events of its own.
bool Twnd_pos::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Panel1DblClick(); });
        return true;
    }
    return Window::eventFilter(watched, event);
}

void Twnd_pos::Panel1DblClick()
{
    filterPanel->show();
}

// The current value of a field as trimmed text, so that a field holding only padding compares as
// empty. It includes what is being typed, unlike the reads by row that refuseBookingTyped makes.
QString Twnd_pos::text(const char* field) const
{
    return Tabpos->value(QString::fromLatin1(field)).toString().trimmed();
}

void Twnd_pos::setColumns(int dictionaryYear)
{
    // The centre, project and activity kind names come from the folder of the given year, so an
    // archive month is shown with the names of its own year and not with today's.
    const QString spr = files::join(ws.state.db_path, tables::dictionaryFolderName(dictionaryYear));
    QList<ui::Column> columns = ui::fieldColumns({{"D1", "Дата пост"},
                                                  {"D2", "Дата п.п"},
                                                  {"NP", "N п.п."},
                                                  {"SUMZ", "Сумма"},
                                                  {"VALZ", "Валюта"},
                                                  {"KURS", "Курс"}});
    // Worked out on display from the amount and the rate and not stored. When receiptRoubles gives
    // no result the cell is left blank instead of showing a zero.
    ui::Column sumr = ui::Column::calculated(
        QStringLiteral("Руб.экв."),
        [](const ui::RowValues& row) -> QVariant {
            const auto r = statements::receiptRoubles(row[QStringLiteral("SUMZ")], row[QStringLiteral("KURS")].toString());
            return r ? QVariant(*r) : QVariant();
        },
        QStringLiteral("#,#.00"));
    columns << sumr;
    columns << ui::fieldColumns({{"GROUND", "Основание"},
                                 {"INNPL", " "},
                                 {"NMPL", "Отправитель"},
                                 {"ACCPL", "Счет"},
                                 {"BNKPOL", "Банк получ."},
                                 {"ACCPOL", "Счет получ."},
                                 {"KV", "KV"},
                                 {"NBAL", "Статья"},
                                 {"NMBAL", "Наименование статьи"},
                                 {"R1", "R1"},
                                 {"TB", "TB"},
                                 {"TO", "TO"},
                                 {"FIOZ", "Департамент"},
                                 {"VAYN", "ОРГ"}});
    // Unlike the other three dictionaries, this one is read from the database folder itself and
    // does not depend on the year.
    const auto units = dictionary(ws.state.db_path, QStringLiteral("bizp"));
    columns << nameColumn(QStringLiteral("Наименование ОРГ"), "VAYN", units, 40);
    columns << ui::fieldColumns({{"DEP", "ДЕП"}, {"ZFO", "ЦФО"}});
    columns << nameColumn(QStringLiteral("Наименование ЦФО"), "ZFO", dictionary(spr, tables::centresDictionary), 40);
    columns << ui::fieldColumns({{"PROEKT", "Проект"}});
    columns << nameColumn(QStringLiteral("Наименование проекта"), "PROEKT",
                          dictionary(spr, tables::projectsDictionary), 60);
    columns << ui::fieldColumns({{"VIDDT", "Вид"}});
    columns << nameColumn(QStringLiteral("Вид деятельности"), "VIDDT", dictionary(spr, tables::activityKindsDictionary),
                          40);
    columns << ui::fieldColumns({{"TIPP", "Тип"}, {"ID", "ID"}, {"KNNOMER", "Усл.получатель"}, {"DOGFIN", "DOGFIN"}});
    // The width is set in a pass over the finished list because fieldColumns takes only field
    // names and captions here.
    for (ui::Column& c : columns)
        if (c.field == u"GROUND")
            c.chars = 60;
    DBGrid1->setColumns(columns);
}

void Twnd_pos::FormShow()
{
    auto& st = ws.state;
    // The view is fixed at this point for as long as the window is shown. applyVisibility, the
    // period and the booking checks read archive_ and not the shared state, so it has to be set
    // before any of them run.
    archive_ = st.pos_archive;
    businessDate_ = shell::businessDate(st);
    const bool central = st.dorn_mode;
    Button8->setText(QStringLiteral("Поиск"));
    filterPanel->hide();
    // The lists are emptied on each show, so items from an earlier one do not remain, and only
    // then is the main window's sbudp(2) called.
    if (central) {
        for (QComboBox* b : {cb1, cb2, cb3, cb4})
            b->clear();
        if (ws.wnd_main)
            ws.wnd_main->sbudp(2);
    }
    applyVisibility();
    if (archive_) {
        if (ws.wnd_main)
            ws.wnd_main->logsin(3);
        // The archive view starts with the business month up to the business date: for 17.05.2024
        // the period is 01.05.2024 to 17.05.2024.
        dtp1->setDate(QDate(businessDate_.year(), businessDate_.month(), 1));
        dtp2->setDate(businessDate_);
        setColumns(dtp1->date().year());
        // logsin(3) has already been called, so a failed opening calls logsout(3) here before the
        // error goes on to the caller. After a successful opening FormHide makes that call.
        try {
            Button6Click();
        } catch (...) {
            if (ws.wnd_main)
                ws.wnd_main->logsout(3);
            throw;
        }
    } else {
        setColumns(businessDate_.year());
        openTable(statements::kReceiptsTable);
    }
}

// Derives the state of all controls from the mode, the rights and archive_, and writes each one
// both ways, so nothing is left over from an earlier show under another view.
void Twnd_pos::applyVisibility()
{
    const auto& st = ws.state;
    const bool central = st.dorn_mode;
    const bool edit = st.right_edit_budget;
    // A user with any departments listed counts as a branch and loses the navigator and the text
    // export, whatever the other rights.
    const bool branch = !st.user_deps.trimmed().isEmpty();
    const bool current = !archive_;
    Button18->setVisible(st.luma_mode && !branch);
    Button17->setVisible(central && st.right_send_accounting);
    activityPanel->setVisible(!central);
    Panel6->setVisible(central);
    dg2->setVisible(!central);
    Button2->setVisible(current && edit);
    Button3->setVisible(current && edit);
    Button5->setVisible(current && edit);
    Button9->setVisible(current && edit);
    // Depends on the right alone, so the sender button is there in the archive view as well.
    Button4->setVisible(edit);
    Button10->setVisible(current);
    rateEdit->setVisible(current);
    Panel5->setVisible(current);
    Button15->setVisible(archive_ && st.right_archive_replace);
    Button7->setVisible(archive_ && !branch);
    Button6->setVisible(archive_);
    dtp1->setVisible(archive_);
    dtp2->setVisible(archive_);
    Button12->setVisible(archive_ && central);
    Button14->setVisible(archive_ && central && !st.vayn_mode);
    // The archive is closed to typing in three places: the record panel, the grid and the data
    // source. The source is the common one behind both editors, and the other two keep the
    // controls from offering an edit.
    recordPanel->setEnabled(current);
    DBGrid1->setReadOnly(archive_);
    Tabpos->setReadOnly(archive_);
    using N = ui::Navigator;
    // Insert, Delete, Post and Cancel need both the budget right and the current view; other users
    // only move between records.
    if (edit && current)
        DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Insert, N::Delete, N::Post, N::Cancel});
    else
        DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last});
    DBNavigator1->setVisible(!branch);
}

void Twnd_pos::FormHide()
{
    auto& st = ws.state;
    if (archive_ && ws.wnd_main)
        ws.wnd_main->logsout(3);
    // The data source is closed before the table is released, because its cursor works on that
    // table.
    Tabpos->close();
    table.reset();
    filter_.clear();
    st.bud_receipts = false;
}

void Twnd_pos::openTable(const QString& name, const QString& filter)
{
    // Settling comes first, while the old table is still open, so that a row being edited is dealt
    // with before its cursor goes. The old table is then released before the new one is opened. If
    // that opening throws, `table` is left empty, which reread, rowForPick and currentReceipt
    // treat as having no record.
    Tabpos->settle();
    Tabpos->close();
    table.reset();
    table.emplace(dbf::Table::open(ws.state.db_path, name));
    tableName = name;
    filter_ = filter;
    // Set before the cursor is made, so that the rows and the count below are those of the
    // filtered table.
    sql::setFilter(*table, filter);
    Tabpos->open(std::make_unique<ui::TableCursor>(*table));
    Tabpos->last();
    countLabel->setText(QStringLiteral("записей: %1").arg(Tabpos->rowCount()));
    // Called directly so that the panels are right for the newly opened table even if it has no
    // rows.
    recordChanged();
}

// Rereads the rows after the table was changed and puts the cursor back: on record number `stayOn`
// if it is given and still on view, otherwise at the same row position as before.
void Twnd_pos::reread(std::optional<qint64> stayOn)
{
    if (!table)
        return;
    const int row = Tabpos->currentRow();
    Tabpos->refresh();
    countLabel->setText(QStringLiteral("записей: %1").arg(Tabpos->rowCount()));
    // With no rows the upper bound of the clamp below would be -1, under its lower bound of 0,
    // which std::clamp does not allow.
    if (Tabpos->isEmpty())
        return;
    if (stayOn) {
        // The cast holds because openTable is where Tabpos gets its cursor, and it opens a
        // ui::TableCursor.
        auto* cursor = static_cast<ui::TableCursor*>(Tabpos->cursor());
        // The record number can be read only for the row the cursor stands on, so each row is
        // visited in turn. If the record has left the filter or is gone, the loop ends and the row
        // position is used.
        for (int r = 0; r < Tabpos->rowCount(); ++r) {
            Tabpos->moveTo(r);
            if (cursor->table().recNo() == *stayOn)
                return;
        }
    }
    // If the cursor was on the last of 10 rows (row 9) and one has gone, it lands on row 8. A
    // position of -1 becomes row 0.
    Tabpos->moveTo(std::clamp(row, 0, Tabpos->rowCount() - 1));
}

bool Twnd_pos::rowForPick() const
{
    // Only looks and settles nothing, so a new row being typed stays in its edit; currentReceipt
    // is the one that ends the edit.
    return table && Tabpos->active() && Tabpos->currentRow() >= 0;
}

std::optional<qint64> Twnd_pos::currentReceipt()
{
    // Settling can post or drop a row and so move the cursor, which is why the record number is
    // read only afterwards.
    if (!table || !Tabpos->settleOnRecord())
        return std::nullopt;
    return table->recNo();
}

QDate Twnd_pos::periodStart() const
{
    // In the archive view this follows whatever date stands in the control now. Otherwise a
    // business date of 17.05.2024 gives 01.05.2024, and periodEnd gives the business date itself,
    // not the end of the month.
    return archive_ ? dtp1->date() : QDate(businessDate_.year(), businessDate_.month(), 1);
}

QDate Twnd_pos::periodEnd() const
{
    return archive_ ? dtp2->date() : businessDate_;
}

void Twnd_pos::recordChanged()
{
    // A receipt with an article has its dimensions and form of receipt locked until NBAL is blank
    // again. With no table open the source is not asked for a value and the panels are left
    // enabled.
    const bool classified = Tabpos->active() && !text("NBAL").isEmpty();
    Panel6->setEnabled(!classified);
    dg2->setEnabled(!classified);
}
