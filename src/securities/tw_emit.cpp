// The issuer choice of the paper register's reports.
#include "securities/tw_emit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Shows a list of issuers and ends with Yes for the selected one or No for all of them. The
// constructor leaves the list and the count label empty, so prepare has to run before the window
// is shown. selectedIssuer then reads the current row; it does not tell which button was pressed,
// so the modal result must be looked at first.
Tw_emit::Tw_emit(ui::Workstation& ws) : Window(ws, QStringLiteral("w_emit"), QStringLiteral("Выбор эмитента"))
{
    // The choice ends by one of its two buttons only.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    DBGrid1 = make<QListWidget>(QStringLiteral("DBGrid1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Эмитент"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Все эмитенты"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    resize(520, 420);

    on(Button1, &QPushButton::clicked, &Tw_emit::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_emit::Button2Click);
    // A double click ends the window as Button1 does, the clicked row being current by then.
    connect(DBGrid1, &QListWidget::itemDoubleClicked, this, [this] { dispatch([this] { Button1Click(); }); });
}

void Tw_emit::prepare(const QStringList& issuers)
{
    DBGrid1->clear();
    DBGrid1->addItems(issuers);
    // Row 0 is preselected so that Button1 has an issuer at once; an empty list has no current
    // row.
    if (!issuers.isEmpty())
        DBGrid1->setCurrentRow(0);
    Label1->setText(QStringLiteral("Итого эмитентов ") + QString::number(issuers.size()) + QStringLiteral(" шт."));
}

QString Tw_emit::selectedIssuer() const
{
    const QListWidgetItem* item = DBGrid1->currentItem();
    return item ? item->text() : QString();
}

void Tw_emit::Button1Click()
{
    setModalResult(ui::ModalResult::Yes);
}

void Tw_emit::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
