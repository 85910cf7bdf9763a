// Entry mode of the requests window: a new request, its preparation and undoing, the copy, the payment
// priority, the note, basis and contract pickers and the salary department of a typed request.
#include "requests/request_entry.h"
#include "requests/request_lists.h"
#include "requests/request_preparation.h"
#include "requests/tw_prim.h"
#include "requests/twnd_z.h"
#include "shell/twnd_spr.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

// Watches focus on the request type and the payee name: leaving the type fills the salary department, the payee
// name is marked as being edited while it has the focus.
class EntryFocus : public QObject {
public:
    EntryFocus(Twnd_z& window, QWidget* type, QWidget* payee) : QObject(&window), w_(window), type_(type), payee_(payee)
    {
        type->installEventFilter(this);
        payee->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched == type_)
            w_.dispatch([this] { w_.requestTypeLeft(); });
        if (watched == payee_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            w_.ws.state.req_payee_edit = event->type() == QEvent::FocusIn;
        return false;
    }

private:
    Twnd_z& w_;
    QWidget* type_;
    QWidget* payee_;
};

} // namespace

void Twnd_z::connectEntry()
{
    timeBox = make<QLineEdit>(QStringLiteral("timeBox"));
    timeBox->setReadOnly(true);
    timeBox->setAccessibleName(QStringLiteral("Время оформления"));
    timeBox->setMaximumWidth(timeBox->fontMetrics().horizontalAdvance(QStringLiteral("0,0000000")) + 12);
    // In the title line, beside the row count: the button rows keep their width for the buttons.
    timeBox->setParent(Panel1);
    auto* title = static_cast<QBoxLayout*>(Panel1->layout());
    title->insertWidget(title->indexOf(Label25), timeBox);
    on(BitBtn1, &QPushButton::clicked, &Twnd_z::BitBtn1Click);
    on(BitBtn16, &QPushButton::clicked, &Twnd_z::BitBtn16Click);
    on(BitBtn17, &QPushButton::clicked, &Twnd_z::BitBtn17Click);
    on(Button31, &QPushButton::clicked, &Twnd_z::Button31Click);
    on(noteButton, &QPushButton::clicked, &Twnd_z::noteButtonClick);
    on(basisButton, &QPushButton::clicked, &Twnd_z::basisButtonClick);
    on(contractButton, &QPushButton::clicked, &Twnd_z::contractButtonClick);
    auto* ctrlD = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    ctrlD->setContext(Qt::WindowShortcut);
    connect(ctrlD, &QShortcut::activated, this, [this] { dispatch([this] { contractViewClick(); }); });
    new EntryFocus(*this, kprogBox, findChild<QLineEdit*>(QStringLiteral("editNMPOL")));
}

// The preparation-time box of the central mode starts empty.
void Twnd_z::showTimeBox()
{
    timeBox->setVisible(ws.state.dorn_mode);
    timeBox->clear();
}

// After a write through another cursor the list is read again; the user stays near the row they were on.
void Twnd_z::keepRowAfterWrite(int row)
{
    DataSource1->refresh();
    if (DataSource1->currentRow() < 0 && !DataSource1->isEmpty())
        DataSource1->moveTo(std::clamp(row, 0, DataSource1->rowCount() - 1));
}

void Twnd_z::BitBtn1Click()
{
    DataSource1->settle();
    {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(int(requests::RequestList::New));
    }
    ff14();
    DataSource1->insert();
    for (const auto& [field, value] : requests::newRequestValues(ws.state, businessDate(), rg14->itemIndex() == 2))
        DataSource1->setValue(field, value);
    DataSource1->post();
    departmentButton->setFocus();
}

bool Twnd_z::oform()
{
    timeBox->clear();
    if (!DataSource1->settleOnRecord())
        return false;
    const int row = DataSource1->currentRow();
    kvartal(DataSource1->value(QStringLiteral("D1")).toDate());
    const requests::PreparationResult r =
        requests::prepareRequest(ws.state, dialogs(), table().recNo(), {.budgetOff = cbb->isChecked()});
    keepRowAfterWrite(row);
    timeBox->setText(r.elapsed);
    return r.prepared;
}

void Twnd_z::BitBtn17Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const int row = DataSource1->currentRow();
    kvartal(DataSource1->value(QStringLiteral("D1")).toDate());
    requests::undoPreparation(ws.state, dialogs(), table().recNo(), {.budgetOff = cbb->isChecked()});
    keepRowAfterWrite(row);
}

void Twnd_z::Button31Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    if (ws.state.luma_mode && !DataSource1->value(QStringLiteral("ZR3")).toString().trimmed().isEmpty()) {
        dialogs().message(requests::kExternalCopyRefusal, ui::MessageKind::Warning);
        return;
    }
    copyStored([this](dbf::Table&) { return requests::requestCopyChanges(userFio(), businessDate()); });
    // The copy is a new request: the list of new requests shows it, on its last row.
    {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(int(requests::RequestList::New));
    }
    ff14();
}

bool Twnd_z::fpri(bool show)
{
    const QString article =
        DataSource1->active() ? DataSource1->value(QStringLiteral("NBAL")).toString().trimmed() : QString();
    if (article.isEmpty()) {
        dialogs().message(requests::kPriorityNoArticle, ui::MessageKind::Warning);
        return false;
    }
    const requests::Priority p =
        requests::findPriority(ws.state.db_path, article, DataSource1->value(QStringLiteral("INNPOL")).toString());
    if (show && !p.rows.isEmpty())
        dialogs().message(p.rows.join(u'\n'));
    if (!p.priority) {
        dialogs().message(requests::kPriorityMissing, ui::MessageKind::Warning);
        return false;
    }
    DataSource1->setValue(QStringLiteral("FPROG"), *p.priority);
    DataSource1->post();
    return true;
}

// A typed request's note names its salary department (from the department book); any other request takes a
// standard note.
void Twnd_z::noteButtonClick()
{
    DataSource1->storeTyped();
    auto& st = ws.state;
    if (DataSource1->active() && !DataSource1->value(QStringLiteral("KPROG")).toString().trimmed().isEmpty()) {
        st.spr_kind = 0;
        st.pick_caller = 0;
        st.dep_pick_to_note = true;
        ui::bringUp(ws.wnd_spr);
        return;
    }
    st.prim_standard = true;
    st.prim_to_note = true;
    st.prim_to_return = false;
    ui::bringUp(ws.w_prim);
}

void Twnd_z::basisButtonClick()
{
    DataSource1->storeTyped();
    auto& st = ws.state;
    if (DataSource1->active() && DataSource1->value(QStringLiteral("KPROG")).toString().trimmed() == u"ЕСН") {
        st.kbk_target = 0;
        st.kbk_for_request = true;
        ui::bringUp(ws.window(u"wnd_kbk"));
        return;
    }
    st.prim_standard = true;
    st.prim_to_note = false;
    st.prim_to_return = false;
    ui::bringUp(ws.w_prim);
}

void Twnd_z::contractButtonClick()
{
    DataSource1->storeTyped();
    if (!ws.state.dorn_mode && DataSource1->active()
        && DataSource1->value(QStringLiteral("ZR1")).toString().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("В блоке ПЕРВИЧНЫЕ ДОКУМЕНТЫ укажите ВИД ОПЛАТЫ"), ui::MessageKind::Warning);
        return;
    }
    ws.state.dgv_for_request = true;
    ui::bringUp(ws.window(u"wnd_dgv"));
}

void Twnd_z::contractViewClick()
{
    if (ui::Window* contracts = ws.window(u"wnd_dgv")) {
        ws.state.dgv_for_request = false;
        ui::bringUp(contracts);
    }
}

// Leaving the type of a request being edited: a salary or tax request gets the salary department as its
// customer. Leaving it empty changes nothing, so tabbing through never overwrites the customer picked.
void Twnd_z::requestTypeLeft()
{
    if (!DataSource1->active() || !DataSource1->editing()
        || DataSource1->value(QStringLiteral("KPROG")).toString().trimmed().isEmpty())
        return;
    const auto salary = requests::salaryDepartment(ws.state.db_path, ws.state.dorn_mode);
    if (!salary)
        return;
    DataSource1->setValue(QStringLiteral("FIOZ"), salary->name);
    DataSource1->setValue(QStringLiteral("DEP"), salary->number);
}
