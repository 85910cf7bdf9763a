// The standard texts window. A chosen note or basis is written into the requests window's current request and
// stored; a return reason goes into the reason of the return dialog.
#include "requests/tw_prim.h"

#include "platform/dbf/table.h"
#include "requests/request_entry.h"
#include "shell/pick_targets.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tw_prim::Tw_prim(ui::Workstation& ws) : Window(ws, QStringLiteral("w_prim"), QStringLiteral("Выбор значения"))
{
    Tprim = new ui::DataSource(this);
    Tprim->setObjectName(QStringLiteral("Tprim"));
    Trst = new ui::DataSource(this);
    Trst->setObjectName(QStringLiteral("Trst"));
    storeEditsOnLeaving(*Tprim);
    storeEditsOnLeaving(*Trst);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);
    resize(700, 400);
    on(Button1, &QPushButton::clicked, &Tw_prim::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_prim::Button2Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Tw_prim::DBGrid1DblClick);
}

Tw_prim::~Tw_prim()
{
    Tprim->close();
    Trst->close();
}

void Tw_prim::FormShow()
{
    const auto& st = ws.state;
    // The order of the tests settles overlapping flags: without prim_standard the registers open
    // whatever the other two say, and prim_to_return wins over prim_to_note. With prim_standard
    // alone the list is prim1.
    list_ = !st.prim_standard     ? QStringLiteral("acrst")
            : st.prim_to_return   ? QStringLiteral("prim2")
            : st.prim_to_note     ? QStringLiteral("prim")
                                  : QStringLiteral("prim1");
    ui::DataSource* source = st.prim_standard ? Tprim : Trst;
    source->open(std::make_unique<ui::TableCursor>(dbf::Table::open(st.db_path, list_)));
    const QList<ui::Column> columns = st.prim_standard ? ui::fieldColumns({{"PRIM", "Значение для выбора"}})
                                                       : ui::fieldColumns({{"NM", "Код"},
                                                                           {"NAME", "Наименование"},
                                                                           {"F1", "След.рег.№"},
                                                                           {"F2", "БД архив"},
                                                                           {"R1", "Комментарий"}});
    DBGrid1->setDataSource(source);
    DBGrid1->setColumns(columns);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Standard texts are only chosen here; the register list is edited in place.
    DBGrid1->setReadOnly(st.prim_standard);
}

void Tw_prim::FormHide()
{
    for (ui::DataSource* s : {Tprim, Trst})
        s->close();
}

void Tw_prim::apply(bool append)
{
    // OK also lands here for the register list and for an empty text list; both leave the target
    // untouched, and the window still closes.
    if (!ws.state.prim_standard || !Tprim->active() || Tprim->isEmpty())
        return;
    const QString chosen = Tprim->value(QStringLiteral("PRIM")).toString().trimmed();
    // A return reason replaces the old one even when append is true, because this branch ends
    // before append is looked at.
    if (ws.state.prim_to_return) {
        auto& reason =
            shell::component<QLineEdit>(shell::targetWindow(ws, QStringLiteral("w_k_v")), QStringLiteral("Edit1"));
        reason.setText(chosen);
        return;
    }
    ui::DataSource& request = shell::currentRecord(ws, QStringLiteral("wnd_z"), QStringLiteral("DataSource1"));
    const char* field = ws.state.prim_to_note ? "R3" : "OSN";
    // Appending needs the field's present text, so it is read from the request's current record at
    // this moment and joined with the choice.
    const QString text = append ? requests::appendedText(request.value(QString::fromLatin1(field)).toString(), chosen)
                                : chosen;
    shell::writeRecord(request, {{field, text}}, true);
}

void Tw_prim::close(ui::ModalResult result)
{
    // The window can run modally or stand open beside others; a modal result is set in the first
    // case, and plain hiding ends the second.
    if (inModalRun())
        setModalResult(result);
    else
        hide();
}

void Tw_prim::DBGrid1DblClick()
{
    if (!ws.state.prim_standard)
        return;
    // The text must be taken before closing, since it comes from the current row of Tprim and
    // FormHide closes that source.
    apply(true);
    close(ui::ModalResult::Ok);
}

void Tw_prim::Button1Click()
{
    apply(false);
    close(ui::ModalResult::Ok);
}

void Tw_prim::Button2Click()
{
    close(ui::ModalResult::Cancel);
}
