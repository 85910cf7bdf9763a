// The branch processing window: statement lines beside the ВИРС requests and the operations on both.
#include "statements/twnd_fc.h"

#include "platform/files/paths.h"
#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "requests/virs_import.h"
#include "shell/main_window_buttons.h"
#include "statements/branch_processing.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace br = statements::branch;

// Builds the widgets once and wires them; no table is opened here. FormShow opens the data, so the
// grids stay empty and both data sources stay inactive until the window is first shown.
Twnd_fc::Twnd_fc(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_fc"), QStringLiteral("обработка платежных документов"))
{
    Tabv = new ui::DataSource(this);
    Tabz = new ui::DataSource(this);
    Panel3 = make<QFrame>(QStringLiteral("Panel3"));
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    Panel5 = make<QFrame>(QStringLiteral("Panel5"));
    Panel2 = make<QFrame>(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    statusPanel = make<QLabel>(QStringLiteral("statusPanel"));
    linesCount = make<QLabel>(QStringLiteral("linesCount"));
    requestsCount = make<QLabel>(QStringLiteral("requestsCount"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid1->setDataSource(Tabv);
    DBGrid2->setDataSource(Tabz);
    DBGrid1->setReadOnly(true);
    DBGrid2->setReadOnly(true);
    // Each pair is a table field and its heading. The field names have to match the pool table
    // that openTables puts behind Tabv; the headings are free text.
    DBGrid1->setColumns(
        ui::fieldColumns({{"DK", "+/-"},          {"DATA", "Дата"},     {"NUM", "Номер"},       {"KRE", "Приход"},
                          {"DEB", "Расход"},      {"INNPOL", "ИНН"},    {"PAC", "Счет получ."}, {"POL", "Получатель"},
                          {"PBIC", "БИК"},        {"KL", "KL"},         {"OSN", "Назначение"},  {"NAZN", "Банк"},
                          {"DPP", "Дата п.п."},   {"KPP", "Договор"},   {"PKS", "Кор.счет"},    {"PBN", "Банк получ."},
                          {"R1", "R1"},           {"R2", "Счет плат."}, {"COR", "COR"},         {"ACCOR", "Свой счет"},
                          {"NMPL", "Плательщик"}, {"R3", "ЦФО прих"},   {"R4", "Проект прих"},  {"R5", "ВД прих"},
                          {"R6", "Статья прих"}}));
    DBGrid2->setColumns(ui::fieldColumns({{"SEMN", "№ ВИРС"},
                                          {"SEMP", "ВИРС2"},
                                          {"KL", "Кв"},
                                          {"SUMZ", "Сумма"},
                                          {"SUM", "Оплачено"},
                                          {"NMPOL", "Получатель"},
                                          {"INNPOL", "ИНН"},
                                          {"ACCPOL", "Счет"},
                                          {"NBAL", "Статья"},
                                          {"NMBAL", "Наименование"},
                                          {"OSN", "Основание"},
                                          {"NP", "№ п.п."},
                                          {"D3", "Дата оплаты"}}));

    // The object name is plain ASCII, so Latin-1 is enough for it, but the caption is Cyrillic in
    // UTF-8 and would come out garbled through fromLatin1.
    const auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    Button1 = button("Button1", "Разделить");
    Button2 = button("Button2", "По БДДС");
    Button3 = button("Button3", "В архив");
    Button4 = button("Button4", "Из ВИРС");
    Button6 = button("Button6", "Автоквит.");
    Button7 = button("Button7", "-> Квит <-");
    Button9 = button("Button9", "Удалить");
    Button8 = button("Button8", "Выход");

    auto* left = new QVBoxLayout(Panel4);
    left->addWidget(new QLabel(QStringLiteral("Необработанные документы выписки"), Panel4));
    left->addWidget(linesCount);
    left->addWidget(DBGrid1, 1);
    auto* leftButtons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3})
        leftButtons->addWidget(b);
    leftButtons->addStretch();
    left->addLayout(leftButtons);

    auto* right = new QVBoxLayout(Panel5);
    right->addWidget(new QLabel(QStringLiteral("Заявки ВИРС и обработанные документы выписки"), Panel5));
    right->addWidget(requestsCount);
    right->addWidget(DBGrid2, 1);
    auto* rightButtons = new QHBoxLayout;
    for (QPushButton* b : {Button4, Button6, Button7, Button9})
        rightButtons->addWidget(b);
    rightButtons->addStretch();
    right->addLayout(rightButtons);

    auto* panels = new QHBoxLayout(Panel3);
    panels->addWidget(Panel4);
    // Only Panel5 has a stretch factor, so spare width goes to the requests side. Panel4 can be
    // hidden while automatic matching runs, and the layout then gives its place to Panel5.
    panels->addWidget(Panel5, 1);

    auto* bottom = new QHBoxLayout(Panel2);
    bottom->addWidget(statusPanel, 1);
    bottom->addWidget(Button8);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Panel3, 1);
    main->addWidget(Panel2);
    resize(1200, 700);

    // A QFrame has no double-click signal, so the window watches the panel's events itself;
    // eventFilter picks out the double click.
    Panel2->installEventFilter(this);
    on(Button1, &QPushButton::clicked, &Twnd_fc::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_fc::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_fc::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_fc::Button4Click);
    on(Button6, &QPushButton::clicked, &Twnd_fc::Button6Click);
    on(Button7, &QPushButton::clicked, &Twnd_fc::Button7Click);
    on(Button8, &QPushButton::clicked, &Twnd_fc::Button8Click);
    on(Button9, &QPushButton::clicked, &Twnd_fc::Button9Click);
}

// The tables are members and are destroyed before the base class deletes the child data sources.
// Closing here drops the cursors while the tables they were built on still exist.
Twnd_fc::~Twnd_fc()
{
    closeTables();
}

bool Twnd_fc::eventFilter(QObject* watched, QEvent* event)
{
    // The action goes through dispatch, and the event is then still handed to the base class, so
    // the double click is not swallowed.
    if (watched == Panel2 && event->type() == QEvent::MouseButtonDblClick)
        dispatch([this] { Panel2DblClick(); });
    return Window::eventFilter(watched, event);
}

void Twnd_fc::status(const QString& text)
{
    statusPanel->setText(text);
}

// Serves both as the first opening and as a refresh: it closes whatever is open, then reads the
// mode from ws.state.fc_receipts again. Cursors are built anew, so a caller that wants a certain
// row selected has to move there afterwards.
void Twnd_fc::openTables()
{
    closeTables();
    lines_.emplace(dbf::Table::open(ws.state.db_path, tables::operationsPoolName));
    // The pool is shared by both modes, and the filter narrows it to the lines of the current one.
    // It is set before the cursor is built, so the row count below is that of the filtered lines.
    sql::setFilter(*lines_, shell::branchProcessingView(ws.state.fc_receipts).filter);
    Tabv->open(std::make_unique<ui::TableCursor>(*lines_));
    // Receipts are not matched with requests, so in that mode requests_ stays empty and Tabz
    // inactive. currentRequest then returns nothing, which is what stops Button7Click and
    // Button9Click.
    if (!ws.state.fc_receipts) {
        requests_.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("docz")));
        Tabz->open(std::make_unique<ui::TableCursor>(*requests_));
    }
    linesCount->setText(QStringLiteral("записей: %1").arg(Tabv->rowCount()));
    // An inactive Tabz is not asked for its rows: in receipts mode the label reads "записей: 0".
    requestsCount->setText(QStringLiteral("записей: %1").arg(Tabz->active() ? Tabz->rowCount() : 0));
}

void Twnd_fc::closeTables()
{
    // The sources go first, because their cursors work on the tables released below. Calling this
    // with nothing open is expected: openTables does so on the first show, and the destructor may
    // do so after FormHide.
    Tabv->close();
    Tabz->close();
    lines_.reset();
    requests_.reset();
}

void Twnd_fc::FormShow()
{
    status({});
    // The parameters dialog keeps its choice from one line to the next while this window stays
    // open, so several lines can be classified alike. Each new show starts with an empty choice.
    if (auto* params = qobject_cast<Twnd_fccc*>(ws.window(u"wnd_fccc")))
        params->clearChoice();
    // Takes back the unlock made by Panel2DblClick, so it lasts no longer than one showing of the
    // window.
    DBGrid2->setReadOnly(true);
    openTables();
}

void Twnd_fc::FormHide()
{
    closeTables();
}

// The tables are given up while `work` writes through its own cursors, and opened again afterwards, also when it
// throws.
void Twnd_fc::withTablesClosed(const std::function<void()>& work)
{
    // The cursors and both tables are gone while the work runs. It must therefore use record
    // numbers and values taken beforehand, never lines_ or requests_.
    closeTables();
    try {
        work();
    } catch (...) {
        // The window must not be left with empty grids after a failed operation, so the tables are
        // reopened before the exception travels on to the caller.
        openTables();
        throw;
    }
    openTables();
}

std::optional<qint64> Twnd_fc::currentLine()
{
    // Order matters: lines_ is tested first because Tabv has no cursor without it, and the cursor
    // is settled before recNo is read, since both share the table's position. The result is a
    // record number in the table, not a row of the filtered grid, so it stays usable after the
    // tables are closed.
    if (!lines_ || !Tabv->settleOnRecord())
        return std::nullopt;
    return lines_->recNo();
}

std::optional<qint64> Twnd_fc::currentRequest()
{
    // Same rule as for currentLine; in receipts mode the first test already ends it.
    if (!requests_ || !Tabz->settleOnRecord())
        return std::nullopt;
    return requests_->recNo();
}

// "Разделить": a part of the current line becomes a line of its own.
void Twnd_fc::Button1Click()
{
    // The record number is taken before the dialog opens, so the split applies to the line that
    // was current when the button was pressed.
    const auto line = currentLine();
    auto* dialog = qobject_cast<Twnd_fcc*>(ws.window(u"wnd_fcc"));
    if (!line || !dialog) {
        dialogs().message(QString::fromUtf16(br::kNoDocument), ui::MessageKind::Warning);
        return;
    }
    const bool receipts = ws.state.fc_receipts;
    // A receipt carries its amount in KRE, an expense in DEB. The dialog checks the part against
    // this text, so it has to be set before runModal; the dialog's own FormShow clears only the
    // part.
    dialog->Edit1->setText(lines_->field(receipts ? "KRE" : "DEB").asString().trimmed());
    if (dialogs().runModal(*dialog) != ui::ModalResult::Ok)
        return;
    br::splitLine(ws.state.db_path, *line, receipts, dialog->part());
    // The reopening shows the changed amounts and the new line and resets the position, so the
    // last line is selected explicitly.
    openTables();
    Tabv->last();
    status(QString::fromUtf16(br::kPartAdded));
}

// "По БДДС": the receipt line classified, or the expense line made a matched request.
void Twnd_fc::Button2Click()
{
    const auto line = currentLine();
    auto* dialog = qobject_cast<Twnd_fccc*>(ws.window(u"wnd_fccc"));
    if (!line || !dialog) {
        dialogs().message(QString::fromUtf16(br::kNoDocument), ui::MessageKind::Warning);
        return;
    }
    if (dialogs().runModal(*dialog) != ui::ModalResult::Ok)
        return;
    // The fields are filled by position and are all text, so a swap would compile unnoticed. The
    // order is article code, article name, project, activity kind, centre; that is why Edit5, the
    // name, comes second.
    const br::Classification c{dialog->Edit1->text().trimmed(), dialog->Edit5->text().trimmed(),
                               dialog->Edit2->text().trimmed(), dialog->Edit3->text().trimmed(),
                               dialog->Edit4->text().trimmed()};
    // A receipt only has the parameters written to it. An expense has to yield a request, which
    // can be refused; in that case the message is shown and the tables are left as they are,
    // without a refresh.
    if (ws.state.fc_receipts) {
        br::classifyReceipt(ws.state.db_path, *line, c);
    } else if (!br::requestFromLine(ws.state, *line, c)) {
        dialogs().message(QString::fromUtf16(br::kNoDocument), ui::MessageKind::Warning);
        return;
    }
    openTables();
}

// "В архив".
void Twnd_fc::Button3Click()
{
    int count = 0;
    // Works on the whole table for the current mode, not on the selected line. If archiving
    // throws, the status line below is not reached and keeps its earlier text.
    withTablesClosed(
        [&] { count = ws.state.fc_receipts ? br::archiveReceipts(ws.state) : br::archiveRequests(ws.state); });
    status(QStringLiteral("В архив передано ") + QString::number(count) + QStringLiteral(" документов"));
}

// "Из ВИРС".
void Twnd_fc::Button4Click()
{
    // The folder named by the extra values when there is one, else the ВИРС import folder.
    const QString start = files::isFolder(ws.state.extra_values.trimmed()) ? ws.state.extra_values.trimmed()
                          : !ws.state.virs_import_dir.isEmpty()            ? ws.state.virs_import_dir
                                                                           : ws.state.exchange_dir;
    // The file is chosen while the tables are still open, so cancelling leaves the grids and their
    // selection untouched.
    const auto file =
        dialogs().openFile(QStringLiteral("Файл заявок ВИРС"), QStringLiteral("*.csv (*.csv);;*.doc (*.doc)"), start);
    if (!file)
        return;
    requests::VirsOptions o;
    o.branch = true;
    std::optional<int> count;
    // The importer gets the dialogs because it may have to talk to the user. An empty count means
    // there is no number to report, which differs from zero: zero is shown as "Загружено заявок
    // 0", an empty one leaves the status alone.
    withTablesClosed([&] { count = requests::importVirsFile(ws.state, dialogs(), *file, o); });
    if (count)
        status(QStringLiteral("Загружено заявок ") + QString::number(*count));
}

// "Автоквит.".
void Twnd_fc::Button6Click()
{
    Panel4->hide();
    // The guard brings the panel back on every way out, including an exception from the matching.
    const auto shown = qScopeGuard([this] { Panel4->show(); });
    int count = 0;
    withTablesClosed([&] { count = br::autoMatch(ws.state); });
    status(QStringLiteral("Автоматически обработано ") + QString::number(count) + QStringLiteral(" документов"));
}

// "-> Квит <-": the current request with the current line.
void Twnd_fc::Button7Click()
{
    // Both numbers are taken up front, since they are all that is left of the selection once
    // withTablesClosed has dropped the cursors.
    const auto line = currentLine();
    const auto request = currentRequest();
    if (!line || !request) {
        dialogs().message(QString::fromUtf16(br::kNoDocument), ui::MessageKind::Warning);
        return;
    }
    const auto text = [](dbf::Table& t, const char* f) { return t.field(f).asString().trimmed(); };
    // The lambda named text does not hide the namespace here, because a name before :: is looked
    // up among namespaces and types only. A DEB that is not a number counts as 0 and goes through
    // the same comparison as any other amount.
    const double deb = text::parseNumber(text(*lines_, "DEB")).value_or(0);
    if (!br::amountsMatch(deb, requests_->field("SUMZ").asDouble())) {
        dialogs().message(QString::fromUtf16(br::kAmountsDiffer), ui::MessageKind::Warning);
        return;
    }
    // V in KL marks a request that already has its payment; a second match is refused before the
    // user is asked anything.
    if (text(*requests_, "KL") == u"V") {
        dialogs().message(QString::fromUtf16(br::kAlreadyMatched), ui::MessageKind::Warning);
        return;
    }
    // Under each heading the statement line comes first and the request second, in the order
    // "п.п./заявка", so the user can compare the two counterparties and the two purposes.
    const QString question = QStringLiteral("Квитуем документы (п.п./заявка)?\n\nКОНТРАГЕНТ\n") + text(*lines_, "POL") +
                             u'\n' + text(*requests_, "NMPOL") + QStringLiteral("\n\nНАЗНАЧЕНИЕ\n") +
                             text(*lines_, "OSN") + u'\n' + text(*requests_, "OSN");
    if (dialogs().ask(question) != ui::Answer::Yes)
        return;
    // Both decided again as stored, under their locks: the question may have stood while another copy worked on them.
    QString refusal;
    // The request goes before the line; both are plain record numbers, so swapping them would
    // compile and match the wrong records. A refusal comes back as text and is shown only after
    // the tables are open again.
    withTablesClosed([&] { br::matchByHand(ws.state, *request, *line, &refusal); });
    if (!refusal.isEmpty())
        dialogs().message(refusal, ui::MessageKind::Warning);
}

void Twnd_fc::Button8Click()
{
    hide();
}

// "Удалить": an unmatched request into the deleted requests.
void Twnd_fc::Button9Click()
{
    const auto request = currentRequest();
    if (!request)
        return;
    // Stricter than the check in Button7Click: any mark in KL, not just V, blocks the deletion.
    // The test needs requests_ and so has to come before the tables are closed.
    if (!requests_->field("KL").asString().trimmed().isEmpty()) {
        dialogs().message(QString::fromUtf16(br::kProcessedNoDelete), ui::MessageKind::Warning);
        return;
    }
    withTablesClosed([&] { br::deleteRequest(ws.state.db_path, *request); });
    status(QString::fromUtf16(br::kMovedToDeleted));
}

// The hidden unlock of the requests grid, for users who may correct archived documents.
void Twnd_fc::Panel2DblClick()
{
    // Only the requests grid is opened for editing. The flag belongs to the grid and openTables
    // does not touch it, so it outlives refreshes until the next FormShow.
    if (ws.state.right_archive_replace)
        DBGrid2->setReadOnly(false);
}
