// The requests window's openers of the shell's reference books; the books write the chosen row into the
// current request themselves (shell/spr_picks.h, shell/ref_pick_modes.h, shell/reference_picks.h).
#include "requests/twnd_z.h"

#include "shell/ts_v.h"
#include "shell/twnd_k.h"
#include "shell/twnd_spr.h"
#include "shell/twnd_valdn.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QPushButton>

// A book already open for another purpose is shown anew (ui::bringUp), so it takes the selectors just set.
void Twnd_z::connectReferenceBooks()
{
    on(Button13, &QPushButton::clicked, &Twnd_z::Button13Click);
    on(vdButton, &QPushButton::clicked, &Twnd_z::vdButtonClick);
    on(departmentButton, &QPushButton::clicked, &Twnd_z::departmentButtonClick);
    on(requestCurrencyButton, &QPushButton::clicked, &Twnd_z::requestCurrencyButtonClick);
    on(paymentCurrencyButton, &QPushButton::clicked, &Twnd_z::paymentCurrencyButtonClick);
    on(payeeButton, &QPushButton::clicked, &Twnd_z::payeeButtonClick);
}

void Twnd_z::Button13Click()
{
    ui::bringUp(ws.wnd_valdn);
}

void Twnd_z::vdButtonClick()
{
    ws.state.ref_pick_mode = 21;
    ui::bringUp(ws.s_v);
}

void Twnd_z::departmentButtonClick()
{
    auto& st = ws.state;
    st.spr_kind = 0;
    st.pick_caller = 0;
    st.dep_pick_to_note = false;
    const QString customer = DataSource1->active() ? DataSource1->value(QStringLiteral("FIOZ")).toString().trimmed()
                                                   : QString();
    if (!customer.isEmpty())
        st.spr_search = customer;
    ui::bringUp(ws.wnd_spr);
}

void Twnd_z::requestCurrencyButtonClick()
{
    ws.state.spr_kind = 2;
    ws.state.pick_caller = 0;
    ui::bringUp(ws.wnd_spr);
}

void Twnd_z::paymentCurrencyButtonClick()
{
    ws.state.spr_kind = 3;
    ws.state.pick_caller = 0;
    ui::bringUp(ws.wnd_spr);
}

// The user who chose the payee is stored; the book's pick goes to this request and to no other window.
void Twnd_z::payeeButtonClick()
{
    auto& st = ws.state;
    if (DataSource1->active() && !DataSource1->isEmpty())
        DataSource1->setValue(QStringLiteral("FIOKV"), userFio());
    st.req_payee_edit = true;
    st.cpty_to_request = true;
    st.cpty_to_order = false;
    st.cpty_to_recon = false;
    st.cpty_to_contract = false;
    st.cpty_view_only = false;
    // The book's kind box offers every counterparty or only the blocked ones, which cannot be picked: a payee is
    // looked for among all, whatever the type of the request.
    if (ws.Wnd_k) {
        const QSignalBlocker quiet(ws.Wnd_k->RadioGroup2);
        ws.Wnd_k->RadioGroup2->setItemIndex(0);
    }
    ui::bringUp(ws.Wnd_k);
}
