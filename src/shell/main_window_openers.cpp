// The main window's openers: each sets its target window's mode variables (kept in the workstation's state)
// and the target's components it names, then shows the target, modally where the menu waits for it.
// Targets are found by instance name, so a window of a later subsystem needs nothing here but its name.
#include "shell/main_window.h"
#include "platform/text/clock.h"

#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QAbstractButton>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>

namespace {

// A component of another window by its name; a missing one is a fault of that window, reported by name.
template <class T = QWidget>
T& part(ui::Window& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(QStringLiteral("В окне %1 нет элемента %2")
                                   .arg(w.objectName(), QString::fromLatin1(name))
                                   .toStdString());
    return *found;
}

// A panel's caption, whatever widget the window made the panel of.
void setCaption(ui::Window& w, const char* name, const QString& caption)
{
    QWidget& widget = part(w, name);
    if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setText(caption);
    else if (auto* box = qobject_cast<QGroupBox*>(&widget))
        box->setTitle(caption);
    else
        widget.setWindowTitle(caption);
}

// The requests window sets itself up for the mode its opener chose each time it is shown: open already (in
// another mode), it is closed first, so that it always comes up in the mode asked for.
ui::Window& closedToReopen(ui::Window& w)
{
    if (w.isVisible())
        w.hide();
    return w;
}

void showWindow(ui::Window& w)
{
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace

ui::Window& Twnd_main::target(QStringView buttonName) const
{
    const shell::MainButton* b = shell::findMainButton(buttonName);
    const QString name = b ? QString::fromLatin1(b->target).section(u'+', 0, 0) : QString();
    ui::Window* w = name.isEmpty() ? nullptr : ws.window(name);
    if (!w)
        throw std::logic_error(QStringLiteral("Окно кнопки %1 еще не построено").arg(buttonName).toStdString());
    return *w;
}

void Twnd_main::open(QStringView buttonName)
{
    ui::Window& w = target(buttonName);
    if (shell::findMainButton(buttonName)->opening == shell::Opening::Modal)
        w.showModal();
    else
        showWindow(w);
}

// --- requests window ---

void Twnd_main::openRequests(int mode)
{
    auto& st = ws.state;
    st.req_mode = mode;
    st.from_plan_page = false;
    if (mode == 0)
        st.bud_pick_allowed = true;
    ui::Window& z = closedToReopen(target(u"Button2"));
    part(z, "p1").setEnabled(mode == 0);
    part(z, "Button21").setVisible(false); // "ФинДеп"
    showWindow(z);
}

void Twnd_main::openArchiveOfRequests()
{
    auto& st = ws.state;
    st.req_mode = 4;
    st.bud_pick_allowed = true;
    ui::Window& z = closedToReopen(target(u"Button16"));
    part(z, "p1").setEnabled(false);
    part(z, "Button16").setVisible(false); // "Восстановить"
    part(z, "Button21").setVisible(st.dorn_mode);
    showWindow(z);
}

void Twnd_main::openDeletedRequests()
{
    ws.state.req_mode = 5;
    ui::Window& z = closedToReopen(target(u"Button14"));
    part(z, "Button16").setVisible(true);
    part(z, "Button21").setVisible(false);
    part(z, "p1").setEnabled(false);
    showWindow(z);
}

void Twnd_main::Button2Click() { openRequests(0); }
void Twnd_main::Button8Click() { openRequests(2); }
void Twnd_main::Button3Click() { openRequests(3); }

void Twnd_main::Button16Click()
{
    ws.state.from_plan_page = false;
    openArchiveOfRequests();
}

void Twnd_main::Button14Click()
{
    ws.state.from_plan_page = false;
    openDeletedRequests();
}

void Twnd_main::Button38Click()
{
    ws.state.from_plan_page = true;
    openArchiveOfRequests();
}

// The branch's archive of expenses keeps the treasury's tools of the requests window off for the whole run.
void Twnd_main::Button51Click()
{
    Button16Click();
    ui::Window& z = target(u"Button51");
    for (const char* name : {"Button13", "Button6", "Button42", "Button5", "Button25", "Button14", "Button15",
                             "Button41", "p1"})
        part(z, name).setEnabled(false);
}

void Twnd_main::Button60Click()
{
    Button14Click();
    ui::Window& z = target(u"Button60");
    part(z, "DBNavigator4").setEnabled(false);
    part(z, "Panel4").setEnabled(false);
}

// --- budget ---

// The budget window binds its grid to expenses or receipts and trims its navigator by bud_mode and
// bud_receipts when it is shown; open already, it is closed first (which ends its presence file).
void Twnd_main::openBudget(bool receipts)
{
    ui::Window& budget = closedToReopen(target(u"Button17"));
    logsin(4);
    ws.state.bud_mode = 1;
    ws.state.bud_receipts = receipts;
    showWindow(budget);
}

void Twnd_main::Button17Click()
{
    ws.state.from_plan_page = false;
    openBudget(false);
}

void Twnd_main::Button19Click()
{
    ws.state.from_plan_page = false;
    openBudget(true);
}

void Twnd_main::Button36Click()
{
    ws.state.from_plan_page = true;
    openBudget(false);
}

void Twnd_main::Button37Click()
{
    ws.state.from_plan_page = true;
    openBudget(true);
}

void Twnd_main::openExecutionReport(QStringView buttonName)
{
    ui::Window& report = target(buttonName);
    part<QComboBox>(report, "edit2").setEditText(QString::number(text::today().year()) + u'1');
    report.showModal();
}

void Twnd_main::Button42Click() { openExecutionReport(u"Button42"); }
void Twnd_main::Button40Click() { openExecutionReport(u"Button40"); }

// --- accounts, statements, receipts ---

void Twnd_main::openAccounts()
{
    ws.state.acc_pick_to_order = false;
    ws.state.acc_edit = true;
    auto& filter = part<ui::RadioGroup>(target(u"Button6"), "rg1");
    filter.setItemIndex(-1);
    filter.setItemIndex(0);
}

void Twnd_main::Button6Click()
{
    openAccounts();
    // "Расчетные счета" takes these two away for its own showing; the full list has them back.
    ui::Window& acc = target(u"Button6");
    part(acc, "Button2").setEnabled(true); // "По умолчанию"
    part(acc, "Button3").setVisible(true); // "Д&eйств-Недейств"
    showWindow(acc);
}

void Twnd_main::Button54Click()
{
    openAccounts();
    ui::Window& acc = target(u"Button54");
    part(acc, "Button2").setEnabled(false); // "По умолчанию"
    part(acc, "Button3").setVisible(false); // "Д&eйств-Недейств"
    showWindow(acc);
}

void Twnd_main::Button7Click() { open(u"Button7"); }

void Twnd_main::Button48Click()
{
    ui::Window& vn = target(u"Button48");
    part(vn, "DBNavigator1").setVisible(false);
    part<ui::Grid>(vn, "DBGrid3").setReadOnly(true);
    showWindow(vn);
}

void Twnd_main::Button9Click() { open(u"Button9"); }

void Twnd_main::openReceipts(bool archive)
{
    ws.state.pick_caller = 0;
    ws.state.pos_archive = archive;
    showWindow(target(u"Button18"));
}

void Twnd_main::Button18Click() { openReceipts(false); }
void Twnd_main::Button21Click() { openReceipts(true); }
void Twnd_main::Button52Click() { openReceipts(true); }

void Twnd_main::Button39Click()
{
    setCaption(target(u"Button39"), "Panel1", QStringLiteral("Архив Поступлений"));
    openReceipts(true);
}

void Twnd_main::openBranchProcessing(QStringView buttonName, bool receipts)
{
    ws.state.fc_receipts = receipts;
    ui::Window& fc = target(buttonName);
    const int width = part(fc, "Panel3").width();
    part(fc, "Panel4").setFixedWidth(receipts ? width - 20 : width / 2 - 20);
    part(fc, "Panel5").setVisible(!receipts);
    const shell::BranchProcessingView view = shell::branchProcessingView(receipts);
    auto& grid = part<ui::Grid>(fc, "DBGrid1");
    for (const QString& column : view.visibleColumns)
        grid.setColumnVisible(column, true);
    for (const QString& column : view.hiddenColumns)
        grid.setColumnVisible(column, false);
    showWindow(fc);
}

void Twnd_main::Button49Click() { openBranchProcessing(u"Button49", false); }
void Twnd_main::Button50Click() { openBranchProcessing(u"Button50", true); }

// --- bills and deals ---

void Twnd_main::openBills(QStringView buttonName, int state)
{
    ws.state.vks_list_state = state;
    // Shown already for another list, the register is prepared again, so heading, buttons and list agree.
    ui::Window& vks = closedToReopen(target(buttonName));
    setCaption(vks, "Panel7", button(buttonName)->text());
    showWindow(vks);
}

void Twnd_main::Button22Click() { openBills(u"Button22", 0); }
void Twnd_main::Button23Click() { openBills(u"Button23", 1); }
void Twnd_main::Button24Click() { openBills(u"Button24", 2); }
void Twnd_main::Button25Click() { openBills(u"Button25", 3); }
void Twnd_main::Button64Click() { open(u"Button64"); }
void Twnd_main::Button65Click() { open(u"Button65"); }
void Twnd_main::Button58Click() { open(u"Button58"); }
void Twnd_main::Button13Click() { open(u"Button13"); }
void Twnd_main::Button20Click() { open(u"Button20"); }

// --- payment orders, contracts, schedules, reference books ---

void Twnd_main::Button4Click()
{
    ws.state.acc_pick_to_order = true;
    open(u"Button4");
}

void Twnd_main::Button5Click() { open(u"Button5"); }

void Twnd_main::Button26Click()
{
    ws.state.dgv_for_request = false;
    ws.state.dgv_archive = false;
    open(u"Button26");
}

void Twnd_main::Button28Click()
{
    ws.state.cpty_view_only = true;
    open(u"Button28");
}

void Twnd_main::Button33Click()
{
    ws.state.spr_kind = 10;
    open(u"Button33");
}

void Twnd_main::Button31Click() { open(u"Button31"); }
void Twnd_main::Button32Click() { open(u"Button32"); }
void Twnd_main::Button47Click() { open(u"Button47"); }
void Twnd_main::Button57Click() { open(u"Button57"); }
void Twnd_main::Button68Click() { open(u"Button68"); }
void Twnd_main::Button69Click() { open(u"Button69"); }
void Twnd_main::Button70Click() { open(u"Button70"); }
void Twnd_main::Button41Click() { open(u"Button41"); }
void Twnd_main::Button30Click() { open(u"Button30"); }
void Twnd_main::Button59Click() { open(u"Button59"); }

// --- administration ---

void Twnd_main::Button10Click() { open(u"Button10"); }
void Twnd_main::Button56Click() { open(u"Button56"); }
void Twnd_main::Button12Click() { open(u"Button12"); }
void Twnd_main::Button55Click() { open(u"Button55"); }

void Twnd_main::Button15Click()
{
    logsin(4);
    open(u"Button15");
}

void Twnd_main::Button61Click()
{
    logsin(4);
    open(u"Button61");
}

void Twnd_main::Button34Click() { chooseTransferFile(); }
void Twnd_main::Button53Click() { chooseTransferFile(); }

// --- the main window's own actions ---

void Twnd_main::Button1Click() { ws.quit(0); }
void Twnd_main::Button27Click() { performanceTest(); }
void Twnd_main::Button29Click() { logscheck(); }
void Twnd_main::Button67Click() { removeLockFile(); }
void Twnd_main::Button66Click() { removeLockFile(); }
void Twnd_main::Button44Click() { openDocument(QStringLiteral("i1.doc")); }
void Twnd_main::Button45Click() { openDocument(QStringLiteral("i2.doc")); }
void Twnd_main::Button46Click() { openDocument(QStringLiteral("i3.doc")); }
void Twnd_main::Button62Click() { openDocument(QStringLiteral("instfil.doc")); }
void Twnd_main::Button63Click() { openDocument(QStringLiteral("pam.doc")); }
void Twnd_main::Button35Click() { planInput(); }
void Twnd_main::Button43Click() { departmentRequests(); }
