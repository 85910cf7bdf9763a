// The user administration window. The password field is never shown: it is written only as its one-way form.
#include "shell/users_window.h"

#include "shell/password_window.h"
#include "shell/user_rights.h"
#include "shell/user_table.h"
#include "tables/password.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Builds the user card, the rights boxes and the list over one data source, Tabuser, and carries
// out the four buttons. The grid and the bound controls all work on Tabuser's current record, so a
// button acts on the user the card shows. The two password edits are deliberately unbound: their
// text reaches the table only in Button4Click, as a hash. FormShow must open the cursor before the
// buttons that touch the table can work, and FormHide closes it again and empties the password
// edits.
Twnd_padm::Twnd_padm(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_padm"), QStringLiteral("Редактирование пользователей системы"))
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Редактирование пользователей системы"));
    DBEdit1 = make<QLineEdit>(QStringLiteral("DBEdit1"));
    DBEdit2 = make<QLineEdit>(QStringLiteral("DBEdit2"));
    DBEdit3 = make<QLineEdit>(QStringLiteral("DBEdit3"));
    DBEdit4 = make<QLineEdit>(QStringLiteral("DBEdit4"));
    Label3 = make<QLabel>(QStringLiteral("Label3"), QStringLiteral("Доступ к плану Департамента"));
    DBRadioGroup1 = make<ui::RadioGroup>(QStringLiteral("DBRadioGroup1"), QString(),
                                         QStringList{QStringLiteral("ДОРН"), QStringLiteral("ЛЮМА")});
    // These stored values pair with the captions by position: ДОРН goes into TYPE as "0" and ЛЮМА
    // as "1". Reordering one list without the other would swap the meaning of existing records.
    DBRadioGroup1->setValues({QStringLiteral("0"), QStringLiteral("1")});
    // Object names and fields count from 1, the array from 0. The array has 40 places, so
    // kRightCount must not grow past that without enlarging it.
    for (int n = 1; n <= shell::kRightCount; ++n)
        DBCheckBox[size_t(n - 1)] = make<QCheckBox>(QStringLiteral("DBCheckBox%1").arg(n), shell::rightCaption(n));
    Edit1 = shell::makePasswordEdit(make<QLineEdit>(QStringLiteral("Edit1")));
    Edit2 = shell::makePasswordEdit(make<QLineEdit>(QStringLiteral("Edit2")));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Новый"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Удалить"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Сохранить пароль"));

    auto* card = new QFormLayout;
    card->addRow(QStringLiteral("Пользователь"), DBEdit1);
    card->addRow(QStringLiteral("Ф.И.О."), DBEdit2);
    card->addRow(QStringLiteral("Доступ в Векселя"), DBEdit3);
    card->addRow(Label3, DBEdit4);
    card->addRow(DBRadioGroup1);
    card->addRow(QStringLiteral("Пароль"), Edit1);
    card->addRow(QStringLiteral("Повтор пароля"), Edit2);
    auto* rights = new QGridLayout;
    // Fills downwards, 20 boxes to a column: index 19 lands in row 19 of column 0, index 20 (the
    // box of F21) in row 0 of column 1.
    for (int i = 0; i < shell::kRightCount; ++i)
        rights->addWidget(DBCheckBox[size_t(i)], i % 20, i / 20);
    // The list of users takes the whole height beside the user's card and rights, which scroll on a small screen.
    auto* details = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addLayout(card);
    detailsLayout->addLayout(rights);
    detailsLayout->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    QScrollArea* detailsArea = ui::scrollingPanel(details, this);
    detailsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar switched off, anything cut at the side could not be scrolled to, so
    // the area keeps the content's full width plus room for the vertical bar. The hint is right
    // only after both layouts are filled.
    detailsArea->setMinimumWidth(details->sizeHint().width() + detailsArea->verticalScrollBar()->sizeHint().width());
    body->addWidget(detailsArea);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button2, Button3, Button4})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addLayout(body, 1);
    main->addLayout(buttons);

    // A new user has no password yet.
    Tabuser.setEvents({.newRecord = [this] { Tabuser.setValue(QStringLiteral("P"), QString::fromUtf16(shell::kNoPasswordYet)); }});
    storeEditsOnLeaving(Tabuser);
    ui::bind(DBEdit1, Tabuser, QStringLiteral("KOD"));
    ui::bind(DBEdit2, Tabuser, QStringLiteral("FIO"));
    ui::bind(DBEdit3, Tabuser, QStringLiteral("VKS"));
    ui::bind(DBEdit4, Tabuser, QStringLiteral("DEPS"));
    ui::bind(DBRadioGroup1, Tabuser, QStringLiteral("TYPE"));
    for (int n = 1; n <= shell::kRightCount; ++n)
        ui::bind(DBCheckBox[size_t(n - 1)], Tabuser, QStringLiteral("F%1").arg(n));
    DBGrid1->setDataSource(&Tabuser);
    DBGrid1->setReadOnly(true);
    QList<ui::Column> columns;
    for (const char* field : {"KOD", "FIO", "VKS", "DEPS"}) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        columns << c;
    }
    DBGrid1->setColumns(columns);

    on(Button1, &QPushButton::clicked, &Twnd_padm::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_padm::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_padm::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_padm::Button4Click);
}

void Twnd_padm::FormShow()
{
    // Right 40 has a caption that depends on the mode, so the one given in the constructor is
    // replaced at each showing. Index 39 is right 40.
    const bool dornOnly = ws.state.dorn_mode && !ws.state.luma_mode;
    DBCheckBox[39]->setText(shell::rightCaption(40, dornOnly));
    if (ws.state.luma_mode && !ws.state.user_deps.isEmpty())
        Label3->setText(QStringLiteral("АРМ филиала"));
    // An older table gets its wider password field now, while no cursor of this window holds it.
    shell::widenPasswordField(ws.state.db_path);
    // Opened only after the widening, which this window's own cursor would otherwise block. The
    // widening may have been refused, and the window opens all the same; Button4Click therefore
    // checks the width itself.
    Tabuser.open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("nms"))));
}

void Twnd_padm::FormHide()
{
    // A hidden window must not keep nms open, because widening P needs the table to itself.
    Tabuser.close();
    Edit1->clear();
    Edit2->clear();
}

void Twnd_padm::Button1Click()
{
    hide();
}

void Twnd_padm::Button2Click()
{
    Tabuser.insert();
}

void Twnd_padm::Button3Click()
{
    if (Tabuser.isEmpty())
        return;
    // Until setLoggedInUser has been called the name is empty and no user is protected. Both sides
    // are trimmed because the stored name may carry blanks; letter case counts, as in findUser.
    if (!loggedIn_.isEmpty() && Tabuser.value(QStringLiteral("KOD")).toString().trimmed() == loggedIn_.trimmed()) {
        dialogs().message(QString::fromUtf16(shell::kCannotDeleteSelf), ui::MessageKind::Warning);
        throw ui::Abort();
    }
    Tabuser.remove();
}

void Twnd_padm::Button4Click()
{
    // An empty refusal means the pair is accepted. This comes first, so a bad pair leaves the
    // record untouched.
    const QString refusal = shell::passwordPairRefusal(Edit1->text(), Edit2->text());
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        throw ui::Abort();
    }
    // The password is the user's the card shows: a new user nobody typed into is no user to give it to.
    if (!Tabuser.settleOnRecord())
        return;
    // The cast relies on FormShow, which opens Tabuser with a ui::TableCursor; opening it with
    // another kind of cursor would make this invalid.
    auto* cursor = static_cast<ui::TableCursor*>(Tabuser.cursor());
    if (!shell::passwordFieldWideEnough(cursor->table())) {
        dialogs().message(QString::fromUtf16(shell::kUserTableBusy), ui::MessageKind::Warning);
        throw ui::Abort();
    }
    // Hashing Edit1 alone is enough, since the pair was compared above.
    Tabuser.setValue(QStringLiteral("P"), QString::fromLatin1(tables::hashPassword(Edit1->text())));
    Tabuser.post();
    // Cleared only after the post, so a post that throws leaves the typed password in place for
    // another try.
    Edit1->clear();
    Edit2->clear();
}
