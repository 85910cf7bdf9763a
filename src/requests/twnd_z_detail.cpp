// The detail panel of the requests window under its grid: the request's fields, its forecast, ВИРС and
// classification lines, the text tabs and the pickers.
#include "requests/twnd_z.h"
#include "ui/field_link.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

namespace {

struct DetailField {
    const char* field;
    const char* caption;
    bool guarded;   // editable only when the mode allows editing
};

constexpr int detailPairsPerLine = 5;   // label/edit pairs a line of the detail panel holds
constexpr int detailColumns = detailPairsPerLine * 2;

// Fields of the detail panel, captions as the grid titles them.
const DetailField detailFields[] = {
    {"N", "№ заявки", true},          {"D1", "Дата з.", true},          {"KVIT", "состояние", false},
    {"SUMZ", "сумма заявки", true},   {"SUM0", "Остаток ", true},       {"VALZ", "вал.з", false},
    {"VAL", "вал.о", false},          {"SUM", "сумма п.п.", true},      {"KURSZ", "Курс з.", true},
    {"KURSO", "Курс опл.", true},     {"NBAL", "ст.бюджета", false},    {"NMBAL", "наименование статьи", false},
    {"FIOZ", "заказчик", false},      {"NMPOL", "получатель", false},   {"INNPOL", "инн получ.", false},
    {"KPPL", "КПП получ.", false},    {"ACCPOL", "сч.получ.", false},   {"BNKPOL", "банк получ.", false},
    {"BICBPOL", "БИК б.получ.", false}, {"KABP", "К/С б.получ.", false}, {"GROUND", "назначение", true},
    {"D2", "Дт. к опл", true},        {"D5", "Дт. приема", true},       {"DOGFIN", "Код ЦФО ГАЛЬТ", false},
    {"FPROG", "фсп", false},          // last, since only central company mode shows it
};

} // namespace

// The panel reads like a form: five label/edit pairs a line, then the term and the kind of money, the text
// tabs beside the pickers, and the central company's lines. Widgets are made in that order, which is also
// the order the Tab key visits them.
void Twnd_z::buildDetail()
{
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Panel4);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int pair = 0; pair < detailPairsPerLine; ++pair)
        grid->setColumnStretch(pair * 2 + 1, 1);

    int row = addDetailFields(grid);
    addTermLine(grid, row++);
    addTextsAndPickers(grid, row++);
    addCentralLines(grid, row);
    grid->setRowStretch(row + 2, 1);   // a panel taller than its lines keeps them at the top

    // A small window still reaches every field: the panel scrolls when the user makes it lower than it is.
    detailArea_ = new QScrollArea(this);
    detailArea_->setFrameShape(QFrame::NoFrame);
    detailArea_->setFocusPolicy(Qt::NoFocus);
    detailArea_->setWidgetResizable(true);
    detailArea_->setWidget(Panel4);
    splitter_->addWidget(detailArea_);

    on(Button30, &QPushButton::clicked, &Twnd_z::Button30Click);
    on(Button37, &QPushButton::clicked, &Twnd_z::Button37Click);
    implemented_.insert(Button30);
    implemented_.insert(Button37);
}

int Twnd_z::addDetailFields(QGridLayout* grid)
{
    int i = 0;
    for (const DetailField& f : detailFields) {
        const QString field = QString::fromLatin1(f.field);
        auto* label = make<QLabel>(QStringLiteral("label") + field, QString::fromUtf8(f.caption));
        auto* edit = make<QLineEdit>(QStringLiteral("edit") + field);
        label->setParent(Panel4);
        edit->setParent(Panel4);
        grid->addWidget(label, i / detailPairsPerLine, (i % detailPairsPerLine) * 2);
        grid->addWidget(edit, i / detailPairsPerLine, (i % detailPairsPerLine) * 2 + 1);
        ui::bind(edit, *DataSource1, field);
        if (f.guarded)
            guarded_.append(edit);
        if (field == u"N")
            numberEdit = edit;
        if (field == u"DOGFIN") {
            dogfinEdit = edit;
            labelCfo = label;
            labelCfo->installEventFilter(this);
        }
        if (field == u"KVIT")
            stateEdit = edit;
        if (field == u"SUMZ")
            sumzCaption = label;
        if (field == u"SUM0")
            sum0Caption = label;
        ++i;
    }
    return (i + detailPairsPerLine - 1) / detailPairsPerLine;
}

// Payment term with its picker, the kind and form of money, the request type and its balance check.
void Twnd_z::addTermLine(QGridLayout* grid, int row)
{
    termLabel = make<QLabel>(QStringLiteral("termLabel"), QStringLiteral("Срок к опл."));
    termLabel->installEventFilter(this);
    auto* termEdit = make<QLineEdit>(QStringLiteral("editSROKZ"));
    termEdit->setInputMask(QStringLiteral("##.##.####"));
    termEdit->setMinimumWidth(termEdit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")));
    ui::bind(termEdit, *DataSource1, QStringLiteral("SROKZ"));
    guarded_.append(termEdit);
    termPicker = make<QDateEdit>(QStringLiteral("DateTimePicker1"));
    termPicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    termPicker->setCalendarPopup(true);
    termPicker->installEventFilter(this);
    guarded_.append(termPicker);
    connect(termPicker, &QDateEdit::dateChanged, this, [this] {
        if (!filling_)
            dispatch([this] { termPickerChange(); });
    });
    auto* term = new QHBoxLayout;
    term->addWidget(termEdit, 1);
    term->addWidget(termPicker);

    tbudGroup = make<ui::RadioGroup>(QStringLiteral("tbudGroup"), QStringLiteral("Тип средств"),
                                     QStringList{QStringLiteral("ДОФИНАНСИРОВ"), QStringLiteral("ТЕКУЩИЙ"),
                                                 QStringLiteral("ЗАДOЛЖЕННОСТЬ")});
    tbudGroup->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    zzGroup = make<ui::RadioGroup>(QStringLiteral("zzGroup"), QStringLiteral("Форма средств"),
                                   QStringList{QStringLiteral("ДЕНЕЖН.СР-ВА"), QStringLiteral("ЗАЧЕТ")});
    zzGroup->setValues({QStringLiteral("0"), QStringLiteral("1")});
    kprogBox = make<QComboBox>(QStringLiteral("kprogBox"));
    kprogBox->addItems({QString(), QStringLiteral("зарплата"), QStringLiteral("ЕСН")});
    ui::bind(tbudGroup, *DataSource1, QStringLiteral("TBUD"));
    ui::bind(zzGroup, *DataSource1, QStringLiteral("ZZ"));
    ui::bind(kprogBox, *DataSource1, QStringLiteral("KPROG"));
    Button37 = make<QPushButton>(QStringLiteral("Button37"), QStringLiteral("Остаток"));
    auto* type = new QHBoxLayout;
    type->addWidget(kprogBox, 1);
    type->addWidget(Button37);

    for (QWidget* w : std::initializer_list<QWidget*>{termLabel, termEdit, termPicker, tbudGroup, zzGroup, kprogBox,
                                                      Button37})
        w->setParent(Panel4);
    for (ui::RadioGroup* g : {tbudGroup, zzGroup})
        layInOneLine(g);
    grid->addWidget(termLabel, row, 0);
    grid->addLayout(term, row, 1);
    grid->addWidget(tbudGroup, row, 2, 1, 4, Qt::AlignLeft);
    grid->addWidget(zzGroup, row, 6, 1, 2, Qt::AlignLeft);
    grid->addLayout(type, row, 8, 1, 2, Qt::AlignVCenter);
}

// Basis, note, primary documents and contract data on tabs, one line high; the pickers beside them.
void Twnd_z::addTextsAndPickers(QGridLayout* grid, int row)
{
    tabs = make<QTabWidget>(QStringLiteral("PageControl1"));
    tabs->setParent(Panel4);
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto tab = [this](const QString& caption) {
        auto* page = new QWidget;
        auto* line = new QHBoxLayout(page);
        line->setContentsMargins(4, 4, 4, 4);
        tabs->addTab(page, caption);
        return page;
    };
    auto tabEdit = [this](QWidget* page, const char* field) {
        auto* edit = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        edit->setParent(page);
        page->layout()->addWidget(edit);
        ui::bind(edit, *DataSource1, QString::fromLatin1(field));
        return edit;
    };
    osnEdit = tabEdit(tab(QStringLiteral("Основание")), "OSN");
    r3Edit = tabEdit(tab(QStringLiteral("Примечание")), "R3");
    QWidget* primary = tab(QStringLiteral("Первичные документы"));
    zr1Group = make<ui::RadioGroup>(QStringLiteral("zr1Group"), QString(),
                                    QStringList{QStringLiteral("Аванс"), QStringLiteral("Оплата"),
                                                QStringLiteral("Доплата"), QStringLiteral("Возмещ")});
    zr1Group->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    zr1Group->setParent(primary);
    layInOneLine(zr1Group);
    primary->layout()->addWidget(zr1Group);
    ui::bind(zr1Group, *DataSource1, QStringLiteral("ZR1"));
    tabEdit(primary, "ZR2");
    QWidget* contract = tab(QStringLiteral("Данные по договору"));
    tabEdit(contract, "KDG");
    tabEdit(contract, "EDG");
    guarded_.append(tabEdit(contract, "VDG"));
    Button30 = make<QPushButton>(QStringLiteral("Button30"), QStringLiteral("Контроль"));
    Button30->setParent(contract);
    contract->layout()->addWidget(Button30);
    guarded_.append(osnEdit);
    guarded_.append(r3Edit);
    for (QLineEdit* e : {osnEdit, r3Edit})
        e->installEventFilter(this);
    grid->addWidget(tabs, row, 0, 1, 6);

    // Pickers of the entry Part; standard texts for basis and note.
    struct Picker { QPushButton** slot; const char* name; const char* caption; };
    const Picker pickers[] = {
        {&budgetArticleButton, "budgetArticleButton", "Ст.бюдж."},
        {&departmentButton, "departmentButton", "Деп"},
        {&requestCurrencyButton, "requestCurrencyButton", "Вал.заявки"},
        {&paymentCurrencyButton, "paymentCurrencyButton", "Вал.оплаты"},
        {&payeeButton, "payeeButton", "Получатель"},
        {&contractButton, "contractButton", "Договор"},
        {&noteButton, "noteButton", "Примеч."},
        {&basisButton, "basisButton", "Основ."},
        {&requestTypeButton, "requestTypeButton", "Тип заявки"},
        {&standardTextButton, "standardTextButton", "Стд.текст"},
    };
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    const int perLine = int(std::size(pickers) + 1) / 2;
    int i = 0;
    for (const Picker& p : pickers) {
        *p.slot = make<QPushButton>(QString::fromLatin1(p.name), QString::fromUtf8(p.caption));
        (*p.slot)->setParent(Panel4);
        buttons->addWidget(*p.slot, i / perLine, i % perLine);
        pickers_.append(*p.slot);
        ++i;
    }
    grid->addLayout(buttons, row, 6, 1, 4, Qt::AlignTop);
}

// Forecast amount and mark, the ВИРС request, and the classification of central company mode.
void Twnd_z::addCentralLines(QGridLayout* grid, int row)
{
    auto line = [this](const char* name) {
        auto* frame = make<QFrame>(QString::fromLatin1(name));
        frame->setParent(Panel4);
        auto* box = new QHBoxLayout(frame);
        box->setContentsMargins(0, 0, 0, 0);
        return frame;
    };
    Panel11 = line("Panel11");
    auto* sprog = make<QLineEdit>(QStringLiteral("editSPROG"));
    ui::bind(sprog, *DataSource1, QStringLiteral("SPROG"));
    DBEdit54 = make<QLineEdit>(QStringLiteral("DBEdit54"));
    DBEdit54->setReadOnly(true);
    DBEdit54->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{sprog, DBEdit54}) {
        w->setParent(Panel11);
        Panel11->layout()->addWidget(w);
    }
    grid->addWidget(Panel11, row, 0, 1, 4);

    // ВИРС request number and position, the ЗОРБ code and the blocking mark.
    Panel12 = line("Panel12");
    for (const char* field : {"SEMN", "SEMP", "ZARB", "ID"}) {
        auto* e = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        e->setParent(Panel12);
        Panel12->layout()->addWidget(e);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
    }
    grid->addWidget(Panel12, row, 4, 1, detailColumns - 4);

    // Business unit, ЦФО, project, kind of activity.
    p1 = line("p1");
    int box = 0;
    for (QComboBox** slot : {&ccb1, &ccb2, &ccb3, &ccb4}) {
        *slot = make<QComboBox>(QStringLiteral("ccb%1").arg(++box));
        (*slot)->setParent(p1);
        p1->layout()->addWidget(*slot);
        connect(*slot, &QComboBox::activated, this, [this, box] { dispatch([this, box] { classificationChosen(box); }); });
    }
    for (const char* field : {"VAYN", "ZFO", "PROEKT", "VIDDT"}) {
        auto* e = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        e->setParent(p1);
        e->setReadOnly(true);
        p1->layout()->addWidget(e);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
        e->installEventFilter(this);
        clearOnDblClick_.insert(e, QString::fromLatin1(field));
    }
    vdButton = make<QPushButton>(QStringLiteral("vdButton"), QStringLiteral("ВД/"));
    vdButton->setParent(p1);
    p1->layout()->addWidget(vdButton);
    pickers_.append(vdButton);   // the shared reference picker writes VAYN
    grid->addWidget(p1, row + 1, 0, 1, detailColumns);
}
