// The return dialog of a department's request.
#include "requests/tw_k_v.h"

#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "requests/tw_prim.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tw_k_v::Tw_k_v(ui::Workstation& ws) : Window(ws, QStringLiteral("w_k_v"), QStringLiteral("Возврат заявки "))
{
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Label3 = make<QLabel>(QStringLiteral("Label3"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    dt1 = make<QDateEdit>(QStringLiteral("dt1"));
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Причина возврата (Удаления)"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Возврат (Удаление)"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Код"), Label1);
    form->addRow(QStringLiteral("№ заявки"), Label2);
    form->addRow(QStringLiteral("Сумма"), Label3);
    form->addRow(QStringLiteral("№ письма"), Edit2);
    form->addRow(QStringLiteral("От"), dt1);
    form->addRow(Button1, Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    resize(560, 240);
    on(Button1, &QPushButton::clicked, &Tw_k_v::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_k_v::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_k_v::Button3Click);
}

// Fills the labels only, and FormShow leaves them alone, so this has to be called before each
// showing or the previous request stays displayed.
void Tw_k_v::setRequest(const QString& zr3, const QString& number, double sumz, const QString& currency)
{
    Label1->setText(zr3.trimmed());
    Label2->setText(number.trimmed());
    Label3->setText(text::formatNumber(sumz, u"#,##0.00") + u' ' + currency.trimmed());
}

// Trimmed, so a reason of spaces counts as empty in Button2Click.
QString Tw_k_v::reason() const
{
    return Edit1->text().trimmed();
}

// Starts each showing with no reason, no letter number and today's date. The reason of the last
// showing is lost here, so it has to be read before the dialog is shown again.
void Tw_k_v::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    dt1->setDate(text::today());
    Edit1->setFocus();
}

// The standard return reasons; the one picked becomes the reason.
void Tw_k_v::Button1Click()
{
    if (!ws.w_prim)
        return;
    auto& st = ws.state;
    // The flags have to be set before showModal(), as they tell w_prim what it is opened for.
    // prim_to_return is dropped again afterwards, so that a later showing of w_prim is not taken
    // for a return; prim_standard stays true.
    st.prim_standard = true;
    st.prim_to_note = false;
    st.prim_to_return = true;
    ws.w_prim->showModal();
    st.prim_to_return = false;
}

void Tw_k_v::Button2Click()
{
    // Without a reason the dialog stays open, so this method sets Ok only when reason() is not
    // empty.
    if (reason().isEmpty()) {
        dialogs().message(QStringLiteral("Укажите причину возврата"), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Tw_k_v::Button3Click()
{
    // The typed text is not cleared on cancelling, so a caller has to look at the modal result
    // before using reason().
    setModalResult(ui::ModalResult::Cancel);
}
