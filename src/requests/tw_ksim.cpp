// The ВИРС request code dialog.
#include "requests/tw_ksim.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the number and position of a ВИРС request next to two editable copies: FormShow puts
// virs_no and virs_pos into the label and the edits, and Button1Click reports OK while the entered
// values stay in Edit1 and Edit2.
Tw_ksim::Tw_ksim(ui::Workstation& ws) : Window(ws, QStringLiteral("w_ksim"), QStringLiteral("Код заявки ВИРС"))
{
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button1->setDefault(true);
    auto* main = new QVBoxLayout(this);
    for (const char* line :
         {"Замена платежа по заявке ВИРС", "Если Вы меняете ЧАСТЬ исходной заявки (разделяли), ",
          "то обязательно укажите новый номер и позицию (измените ", "текущие) соответствующей технической заявки"})
        main->addWidget(new QLabel(QString::fromUtf8(line), this));
    main->addWidget(Label2);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Новый номер (технической) заявки ВИРС"), Edit1);
    form->addRow(QStringLiteral("Позиция в новой (технической) заявке"), Edit2);
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    main->addLayout(buttons);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Tw_ksim::Button1Click);
}

void Tw_ksim::FormShow()
{
    // The label keeps the old pair in sight while the edits change: virs_no 123 and virs_pos 4
    // read "Номер 123 позиция 4". Refilling the edits on every showing drops text left from an
    // earlier one, and virs_no and virs_pos themselves are not updated from the edits.
    Label2->setText(QStringLiteral("Номер ") + virs_no + QStringLiteral(" позиция ") + virs_pos);
    Edit1->setText(virs_no);
    Edit2->setText(virs_pos);
}

void Tw_ksim::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
}
