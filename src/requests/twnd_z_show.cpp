// Showing and hiding the requests window: what each mode and working mode shows, the list choice and the
// captions that follow the current request.
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "requests/paydoc_states.h"
#include "requests/request_numbers.h"
#include "requests/twnd_z.h"
#include "shell/classifier_lists.h"
#include "shell/startup.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using requests::RequestList;

namespace {

// Code -> name of a small dictionary table; empty when the table is missing.
QHash<QString, QString> namesOf(const QString& folder, const QString& table)
{
    QHash<QString, QString> out;
    if (!dbf::Table::exists(folder, table))
        return out;
    // When a code occurs twice, the later row replaces the name of the earlier one.
    for (const shell::ClassifierRow& row : shell::classifierRows(folder, table))
        out.insert(row.code, row.name);
    return out;
}

} // namespace

// The year selects the dictionary folder under db_path. The three maps are replaced whole, so a
// table missing for that year leaves an empty map and not the names of the year loaded before.
void Twnd_z::loadDictionaries(int year)
{
    const QString spr = files::join(ws.state.db_path, tables::dictionaryFolderName(year));
    names_[QStringLiteral("zfo")] = namesOf(spr, tables::centresDictionary);
    names_[QStringLiteral("proekt")] = namesOf(spr, tables::projectsDictionary);
    names_[QStringLiteral("viddt")] = namesOf(spr, tables::activityKindsDictionary);
}

void Twnd_z::FormCreate()
{
    // A file that yields no text is treated like an empty one: the memo is cleared and hidden.
    const QString memo = shell::readTextFile(ws.state.db_path, QStringLiteral("typeORG.txt")).value_or(QString());
    Memo1->setPlainText(memo);
    Memo1->setVisible(!memo.isEmpty());
    // While this is false, ff14 opens its list without showing the filter text.
    showFilter_ = false;
}

QDate Twnd_z::businessDate() const
{
    return shell::businessDate(ws.state);
}

// Prepares the window in two stages. Closing the old table, the layout and the grid need no
// presence file; the lists and tables are opened by showForMode after logsin has succeeded.
void Twnd_z::FormShow()
{
    const ui::WorkingState& s = ws.state;
    const int mode = s.req_mode;
    closeTable();
    showTimeBox();
    showModeLayout();
    setupGrid();

    // A presence file that cannot be made (the same user in another copy) stops the opening here: the window
    // is not shown. Once it is held, a later failure gives it back before the window stays hidden.
    const int module = mode == 4 ? 3 : 1;
    if (shell_)
        shell_->logsin(module);
    // Recorded after logsin has returned. If logsin throws, this line is not reached, and
    // leaveModule will not give back a module that was never taken.
    presenceModule_ = module;
    try {
        showForMode();
    } catch (...) {
        leaveModule();
        // The error is passed on after the release, so the caller still learns that the showing
        // failed.
        throw;
    }
}

// Shared by the failed opening and FormHide. Clearing the number makes a second call harmless:
// with 0 there is nothing to log out of.
void Twnd_z::leaveModule()
{
    if (shell_ && presenceModule_)
        shell_->logsout(presenceModule_);
    presenceModule_ = 0;
}

// The panels, lists and table of the mode, once the presence file is held.
void Twnd_z::showForMode()
{
    const ui::WorkingState& s = ws.state;
    const int mode = s.req_mode;
    // The forecast panel needs both the right and a mode below 4, so the archive and the deleted
    // requests do not show it.
    Panel11->setVisible(s.right_forecast_requests && mode < 4);

    // The dictionaries follow the year of the business date, not of the computer's clock, and are
    // reloaded at each opening in this mode.
    if (s.dorn_mode) {
        loadDictionaries(businessDate().year());
        for (QComboBox* box : {ccb1, ccb2, ccb3, ccb4})
            box->clear();
        if (shell_)
            shell_->sbudp(0);
    }
    names_[QStringLiteral("bizp")] = namesOf(s.db_path, QStringLiteral("bizp"));

    ws.state.pick_caller = 0;
    req_confirm_delete = 1;
    // The default period runs from the first day of the business month to the business date: for
    // 17 May it is 1 May to 17 May. Button11Click takes the statement's period from these two
    // fields.
    dp1->setDate(QDate(businessDate().year(), businessDate().month(), 1));
    dp2->setDate(businessDate());
    presetRegisterDate();

    // Modes 4 and 5 have no list choice, so chooseList and ff14 are skipped for them below. Mode 5
    // opens docdel here without a filter; mode 4 leaves this method with no table opened.
    if (mode == 4 || mode == 5) {
        rg1->hide();
        Panel3->hide();
        Panel6->hide();
        Panel8->setVisible(mode == 4);
        DBNavigator4->setVisible(mode == 5);
        titleLabel->setText(mode == 4 ? QStringLiteral("Архив оплаченных заявок") : QStringLiteral("Удаленные заявки"));
        // No list rule runs here to unlock the detail panel; the edit rights below decide what may change.
        for (QWidget* w : std::initializer_list<QWidget*>{Panel4, p1, vdButton, paymentCurrencyButton,
                                                         requestCurrencyButton, budgetArticleButton, departmentButton,
                                                         BitBtn3})
            w->setEnabled(true);
        if (mode == 5)
            openTable(QStringLiteral("docdel"), QString());
    } else {
        rg1->show();
        Panel3->show();
        Panel6->show();
        Panel8->hide();
        DBNavigator4->hide();
        titleLabel->setText(QStringLiteral("Заявки на оплату"));
    }
    // Has to follow the branch above, which enables the detail widgets unconditionally, so that a
    // user without rights gets them locked again. In the other modes ff14 then narrows the panel
    // further by list.
    applyEditRights();
    if (mode != 4 && mode != 5)
        chooseList();
}

// Working modes and rights decide what exists in this window at all.
void Twnd_z::showModeLayout()
{
    const ui::WorkingState& s = ws.state;
    const int mode = s.req_mode;
    const bool central = s.dorn_mode, branch = s.vayn_mode, subsidiary = s.luma_mode;
    const bool orgVisible = s.org_kind_set && mode <= 3;
    rg14->setVisible(orgVisible);
    // The stored organisation kind is used only while nothing is selected, so a choice the user
    // made earlier survives a new opening. Kinds outside 0 to 2 select nothing. Signals are
    // blocked because the list is opened later by chooseList.
    if (orgVisible && rg14->itemIndex() < 0 && s.org_kind >= 0 && s.org_kind < 3) {
        const QSignalBlocker quiet(rg14);
        rg14->setItemIndex(s.org_kind);
    }
    // Kind 2 fixes the selection: the group may still be visible but cannot be changed.
    rg14->setEnabled(s.org_kind != 2);
    findChild<QLineEdit*>(QStringLiteral("editFPROG"))->setVisible(central);
    findChild<QLabel*>(QStringLiteral("labelFPROG"))->setVisible(central);

    // Pairs a widget with the condition for showing it. The conditions are worked out once, when
    // the table below is built, and applied in the loop after it.
    struct Rule { QWidget* widget; bool visible; };
    const Rule rules[] = {
        {Button49, central && subsidiary && s.user_deps.isEmpty()},
        {Button47, central && subsidiary},
        {labelCfo, !central},
        {labelDogfin, central && !branch},
        // Shown outside central company mode with its label, and in central mode with the ВИРС buttons.
        {dogfinEdit, !central || !branch},
        {cbf, central || subsidiary},
        {zr1Group, !central && !subsidiary},
        {Button35, !central},
        {Button32, !central},
        {Panel12, central},
        {Button41, subsidiary},
        {Button42, subsidiary},
        {Button19, central && s.right_send_accounting},
        {Button26, s.right_archive_replace},
        {p1, central},
        {tbudGroup, !central},
        {zzGroup, !central},
        {Button22, central && !branch},
        {Button23, central && !branch},
        {Button24, central && !branch},
        {accountsButton, central && !branch},
        {Button28, !central},
        {Button29, !central},
        {Button14, !branch},
        {Button15, !branch},
        {Button6, !branch},
        {Button10, !branch},
        {Button13, !branch},
        {Button25, !branch},
        {Button36, mode == 4 && !central},
        {Button16, mode == 5},
        {Button20, false},   // "Деп-EXCEL" comes with the department lists of "Департам"
    };
    for (const Rule& r : rules)
        r.widget->setVisible(r.visible);
    // Visibility of this button comes from the archive right in the table above; a subsidiary with
    // that right sees it greyed out.
    Button26->setEnabled(!subsidiary);
    vdButton->setText(branch ? QStringLiteral("МВЗ") : QStringLiteral("ВД/"));
    departmentButton->setText(branch ? QStringLiteral("Зак") : QStringLiteral("Деп"));
    // Central and subsidiary modes start on the first tab, and mode 0 elsewhere starts on the
    // third. In the remaining cases the tab stays where the user left it.
    if (central || subsidiary)
        tabs->setCurrentIndex(0);   // "Основание"
    else if (mode == 0)
        tabs->setCurrentIndex(2);   // "Первичные документы"

    // Once the window was opened from the plan page its report buttons stay hidden until the program ends.
    planPageSeen_ = planPageSeen_ || ws.state.from_plan_page;
    // Must run after the rule loop, which may have just shown some of these buttons again. The
    // flag is set above and not cleared here, so a later opening from another place hides them
    // too.
    if (planPageSeen_) {
        for (QWidget* w : std::initializer_list<QWidget*>{Button13, Button6, Button5, Button25, Button14, Button15,
                                                         Button36, Button29, Button10, noteButton, basisButton,
                                                         Button20})
            w->hide();
        kprogBox->setEnabled(false);
    }
}

// The detail panel is editable in modes 0 to 3 and 5, and in the archive only for users who may delete
// requests; navigators delete only for them.
void Twnd_z::applyEditRights()
{
    const ui::WorkingState& s = ws.state;
    // The source itself is made read-only along with the widgets, and DataSource1DataChange asks
    // it again when it decides about r3Edit and osnEdit.
    const bool editable = s.req_mode != 4 || s.right_delete_requests;
    DataSource1->setReadOnly(!editable);
    // Line edits become read-only and are not disabled, so their text can still be selected and
    // copied; other guarded widgets have no such state here and are disabled.
    for (QWidget* w : guarded_) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!editable);
        else
            w->setEnabled(editable);
    }
    for (QPushButton* b : pickers_)
        b->setEnabled(editable);
    using N = ui::Navigator;
    // The two lists differ in the Delete button alone. The right decides this in every mode,
    // whether or not the panel is editable.
    for (ui::Navigator* n : {DBNavigator2, DBNavigator3}) {
        if (s.right_delete_requests)
            n->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Delete, N::Refresh});
        else
            n->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
    }
    // Deleted requests leave for good only by the hand of a user who may delete requests.
    if (s.right_delete_requests)
        DBNavigator4->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Delete, N::Post, N::Cancel, N::Refresh});
    else
        DBNavigator4->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Post, N::Cancel, N::Refresh});
    // Set after the loop so that the stricter rule has the last word: the state needs the deletion
    // right even in modes where the rest of the panel is editable.
    stateEdit->setReadOnly(!s.right_delete_requests);
    dogfinEdit->setReadOnly(true);   // unlocked by a double-click on its label
}

// The list the mode opens on, then the list choice itself.
void Twnd_z::chooseList()
{
    const int mode = ws.state.req_mode;
    const RequestList list = mode == 0 ? RequestList::New : mode == 2 ? RequestList::Prepared : RequestList::ToPay;
    BitBtn5->setVisible(mode != 3);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn11, BitBtn12, Button12})
        w->setVisible(mode != 2);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn16, BitBtn2, Button31})
        w->setVisible(mode == 0);
    {
        const QSignalBlocker quiet(rg1);   // ff14 runs here, so that its failure stops the showing
        rg1->setItemIndex(int(list));
    }
    ff14();
}

// With nothing selected itemIndex is negative, and max turns it into 0, so the cast never receives
// a value below the first list.
requests::RequestList Twnd_z::currentList() const
{
    return RequestList(std::max(0, rg1->itemIndex()));
}

// Applies the chosen list. It first locks everything a list can unlock, then enables what the pair
// of list and mode allows, and finally opens the table with its condition and the companion table.
void Twnd_z::ff14()
{
    const ui::WorkingState& s = ws.state;
    const int mode = s.req_mode;
    if (mode == 4)
        return;

    // Starting from a locked state means that nothing enabled by the previous list stays enabled;
    // a new case below needs to name only what it unlocks.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn5, BitBtn6, BitBtn11, BitBtn12, Button12, BitBtn16, Panel4,
                                                     numberEdit, vdButton, departmentButton,
                                                     requestCurrencyButton, tbudGroup, zzGroup})
        w->setEnabled(false);
    BitBtn17->hide();
    paymentCurrencyButton->setEnabled(true);

    const RequestList list = currentList();
    bool onlyUnsent = false;
    // The same list gives different rights by mode. Prepared in mode 2 enables BitBtn5, BitBtn6
    // and Panel4; in mode 0 it only shows BitBtn17; in mode 3 it changes nothing, so the detail
    // panel stays locked.
    switch (list) {
    case RequestList::All:
        break;
    case RequestList::New:
        if (mode == 0)
            for (QWidget* w : std::initializer_list<QWidget*>{numberEdit, vdButton, departmentButton,
                                                             requestCurrencyButton, tbudGroup, zzGroup, BitBtn16, Panel4})
                w->setEnabled(true);
        break;
    case RequestList::Prepared:
        if (mode == 2)
            for (QWidget* w : std::initializer_list<QWidget*>{BitBtn5, BitBtn6, Panel4})
                w->setEnabled(true);
        if (mode == 0)
            BitBtn17->show();
        break;
    // In mode 3 the panel and the payment buttons open up, while mode 2 gets BitBtn6 alone and
    // leaves the details locked.
    case RequestList::ToPay:
        if (mode == 3)
            for (QWidget* w : std::initializer_list<QWidget*>{BitBtn6, BitBtn11, BitBtn12, Button12, Panel4})
                w->setEnabled(true);
        if (mode == 2)
            BitBtn6->setEnabled(true);
        break;
    case RequestList::Ready:
        // The question is put on each run with this list, before the table is opened, because the
        // answer is part of the condition passed to openTable.
        onlyUnsent = dialogs().confirm(requests::readyQuestion);
        paymentCurrencyButton->setEnabled(false);
        if (mode == 3)
            BitBtn6->setEnabled(true);
        break;
    }
    // Without organisation kinds this part is empty, and the list's own condition is joined with
    // nothing.
    const QString orgCondition = s.org_kind_set ? requests::organisationCondition(rg14->itemIndex()) : QString();
    // Lists of payments are read from doc and the others from docz. tabzb then takes the opposite
    // table of the pair, so the window has both at hand whichever one it shows.
    const bool payments = requests::listShowsPayments(list);
    openTable(payments ? QStringLiteral("doc") : QStringLiteral("docz"),
              requests::joinConditions(orgCondition, requests::listCondition(list, onlyUnsent)));
    tabzb.emplace(dbf::Table::open(s.db_path, payments ? QStringLiteral("docz") : QStringLiteral("doc")));
    if (showFilter_ && s.dorn_mode && !s.luma_mode)
        dialogs().message(filter_);
}

// Undoes the opening: the module is given back first, then both tables are closed.
void Twnd_z::FormHide()
{
    leaveModule();
    ws.state.bud_pick_allowed = false;
    closeTable();
    tabzb.reset();
    {
        // Returning to All must not set off the list handling, which would open tables again in a
        // window that is being hidden.
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(int(RequestList::All));
    }
    DBGrid1->hide();
}

// Adapts buttons, captions, tabs and locks to the current record. It changes widgets, not the
// record, and also works with no table open.
void Twnd_z::DataSource1DataChange()
{
    const ui::WorkingState& s = ws.state;
    // With the source inactive each field reads as an invalid value, whose text is empty, so the
    // code below falls back to the captions of an ordinary request.
    const auto value = [this](const char* f) {
        return DataSource1->active() ? DataSource1->value(QString::fromLatin1(f)) : QVariant();
    };
    Button45->setVisible(value("SUM0").isValid());
    const QString kprog = value("KPROG").toString().trimmed();
    Button37->setVisible(!s.dorn_mode && !kprog.isEmpty());

    // For the head of a consolidated request the two amounts change roles: SUMZ is the sum to pay
    // and SUM0 the requested sum. Otherwise SUMZ is the requested sum and SUM0 the remainder. Red
    // captions point out the exchange.
    const bool head = requests::isConsolidatedHead(value("N").toString());
    sumzCaption->setText(head ? QStringLiteral("Сумма к ОПЛ.") : QStringLiteral("Сумма заявки"));
    sum0Caption->setText(head ? QStringLiteral("Сумма заявки") : QStringLiteral("Остаток"));
    const QString colour = head ? QStringLiteral("color: red") : QString();
    sumzCaption->setStyleSheet(colour);
    sum0Caption->setStyleSheet(colour);
    numberEdit->setToolTip(QStringLiteral("Номер в ZUZ ") + value("SEMN").toString() + QStringLiteral(" - ") +
                           value("SEMP").toString());
    DBEdit54->setText(requests::forecastWord(value("PRINT").toString()));

    // Any non-blank KPROG switches the tab captions; the value ЕСН additionally names the first
    // tab "КБК". Both lists hold four captions, matching tabs 0 to 3.
    const bool typed = !kprog.isEmpty();
    const QStringList captions = typed ? QStringList{QString::fromUtf8(kprog == u"ЕСН" ? "КБК" : "Основание"),
                                                     QStringLiteral("Зарпл.подразделение"),
                                                     QStringLiteral("Перв.документы"), QStringLiteral("Договор")}
                                       : QStringList{QStringLiteral("Основание"), QStringLiteral("Примечание"),
                                                     QStringLiteral("Первичные документы"),
                                                     QStringLiteral("Данные по договору")};
    for (int i = 0; i < captions.size(); ++i)
        tabs->setTabText(i, captions[i]);
    const bool editable = !DataSource1->readOnly();
    // A typed request locks r3Edit whatever its type, but osnEdit only for ЕСН. Neither can be
    // unlocked when the source is read-only.
    r3Edit->setReadOnly(!editable || typed);
    osnEdit->setReadOnly(!editable || kprog == u"ЕСН");

    // Raised while the picker is filled from the record, to tell this change from one made by the
    // user. It has to be lowered again before the method ends.
    filling_ = true;
    const QDate term = text::parseDate(value("SROKZ").toString());
    // A blank or unreadable SROKZ shows the business date, so a date in the picker does not prove
    // that the record has a term.
    termPicker->setDate(term.isValid() ? term : businessDate());
    filling_ = false;
}
