// The control list window. Loading reads the workbook first and replaces the list only after a good read, so a
// missing or damaged workbook keeps the list there was.
#include "shell/tw_finn.h"
#include "platform/text/clock.h"

#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "shell/taxpayer_control.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows finn in an editable grid and reloads it from a workbook. FormShow makes the table when it
// is missing and opens it, FormHide closes it. Button1Click goes through reading, closing,
// replacing and reopening in that order, and takes the list back on failure as well as on success,
// before any message about the replacement. showWorkbook, by default dialogs().showFile, runs last
// and only after a completed load.
Tw_finn::Tw_finn(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_finn"), QStringLiteral("Контроль ИНН")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    Tfinn = new ui::DataSource(this);
    Tfinn->setObjectName(QStringLiteral("Tfinn"));
    storeEditsOnLeaving(*Tfinn);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("загрузить список"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));

    DBGrid1->setDataSource(Tfinn);
    DBGrid1->setColumns(
        ui::fieldColumns({{"INN", "Инн"}, {"NM", "Контрагент"}, {"R1", "Резерв"}, {"R2", "Дата загрузки"}}));
    DBNavigator1->setDataSource(Tfinn);

    auto* top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Label1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);
    resize(800, 500);

    on(Button1, &QPushButton::clicked, &Tw_finn::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_finn::Button2Click);
}

Tw_finn::~Tw_finn()
{
    // Covers a window destroyed without a FormHide. Tfinn is a child object, deleted only later by
    // the QObject base, so it can still be used here.
    Tfinn->close();
}

void Tw_finn::openList()
{
    Tfinn->open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("finn"))));
}

void Tw_finn::FormShow()
{
    Label1->setText(shell::controlWorkbookLabel(ws.state.db_path));
    // openList does not check for the table, so it has to exist before that call.
    if (!dbf::Table::exists(ws.state.db_path, QStringLiteral("finn")))
        dbf::Table::copyTemplate(ws.state.db_path, QStringLiteral("finn0"), QStringLiteral("finn"));
    openList();
}

void Tw_finn::FormHide()
{
    Tfinn->close();
}

void Tw_finn::Button1Click()
{
    // A row still being edited is dealt with while the table is open, before the load can replace
    // it.
    Tfinn->settle();
    const QString path = shell::controlWorkbookPath(ws.state.db_path);
    QList<shell::ControlRow> rows;
    try {
        rows = shell::readControlWorkbook(path);
    } catch (const platform::MessageError& e) {
        // Tfinn has not been closed yet, so this path can return without reopening it.
        dialogs().message(e.message() + QStringLiteral("\nСписок ИНН на контроле не изменен"),
                          ui::MessageKind::Warning);
        return;
    }
    // The list is held by this window while it is shown: let it go for the replacement, take it back after.
    Tfinn->close();
    QString refusal;
    try {
        refusal = shell::replaceControlList(ws.state.db_path, rows, text::today());
    } catch (...) {
        // The list is taken back before the exception goes on; otherwise the window would stay on
        // screen with a closed source.
        openList();
        throw;
    }
    openList();
    // A refusal means the old rows are still in place, and openList has just shown them again; no
    // count is reported.
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    dialogs().message(shell::controlLoadedText(rows.size()));
    // Calling an empty std::function throws, so clearing the member is a valid way to switch this
    // step off.
    if (showWorkbook)
        showWorkbook(path);
}

void Tw_finn::Button2Click()
{
    // A modal run is ended through its result; a window shown plainly has no run to end and is
    // just hidden.
    if (inModalRun())
        setModalResult(ui::ModalResult::Ok);
    else
        hide();
}
