// "Расчет ": the roll-up of the totals of the table on view, on the shared table or on a local copy of it.
#include "budget/rollup.h"
#include "budget/twnd_bud.h"
#include "budget/twnd_rb.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/text/numbers.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void Twnd_bud::Button3Click()
{
    auto& st = ws.state;
    if (dialogs().runModal(*ws.wnd_rb) != ui::ModalResult::Ok)
        return;
    const bool local = ws.wnd_rb->rg1->itemIndex() == 1;
    if (local) {
        // The copy replaces the one a previous run left; the shared table is not written from here on, until
        // the window hides.
        files::makeLocalFolders();
        const QString folder = files::localFolder();
        dbf::Table::remove(folder, st.bud_table_work);
        dbf::Table::copy(viewFolder_, st.bud_table_work, folder, st.bud_table_work);
        viewFolder_ = folder;
        localCopy_ = true;
        setTitle();
        Button3->hide();
        enterButton->hide();
    }
    QElapsedTimer clock;
    clock.start();
    budget::RollupFilter filter;
    if (central()) {
        filter.article = Edit8->text();
        filter.project = Edit9->text();
        filter.cfo = Edit10->text();
        filter.activity = Edit11->text();
        filter.unit = Edit12->text();
    } else {
        filter.department = Edit7->text();
    }
    budget::rollUp(viewFolder_, st.bud_table_work, central(), filter);

    // Expenses show the section totals after the run; receipts every row.
    {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(-1);
        rg1->setItemIndex(st.bud_receipts ? budget::kEveryRowItem : 0);
    }
    rg1Click();
    const double days = double(clock.elapsed()) / 86'400'000.0;
    dialogs().message(QStringLiteral("Время обработки запроса ") + text::formatNumber(days * 100000, u"0.000"));
    if (local && !central())
        dialogs().message(QStringLiteral("Внимание ! Вы работаете с локальной копией бюджета ! После формирования "
                                         "отчетов перезайдите в модуль для доступа к обшему бюджету системы "),
                          ui::MessageKind::Warning);
}
