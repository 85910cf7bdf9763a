// The detail panel of the requests window under its grid: the request's fields, its forecast, ВИРС and
// classification lines, the text tabs and the pickers.
#include "requests/twnd_z.h"
#include "ui/choice_list.h"
#include "ui/field_link.h"
#include "ui/sizing.h"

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
    bool guarded;              // editable only when the mode allows editing
    const char* format = "";   // display pattern, as the grid shows the field
};

constexpr const char* kAmount = "#,#.00";

constexpr int detailPairsPerLine = 5;   // label/edit pairs a line of the detail panel holds
constexpr int detailColumns = detailPairsPerLine * 2;

// Fields of the detail panel, captions as the grid titles them (the article's name shortened, so that five
// pairs a line fit a screen 1024 pixels wide).
const DetailField detailFields[] = {
    {"N", "№ заявки", true},
    {"D1", "Дата з.", true},
    {"KVIT", "состояние", false},
    {"SUMZ", "сумма заявки", true, kAmount},
    {"SUM0", "Остаток ", true, kAmount},
    {"VALZ", "вал.з", false},
    {"VAL", "вал.о", false},
    {"SUM", "сумма п.п.", true, kAmount},
    {"KURSZ", "Курс з.", true},
    {"KURSO", "Курс опл.", true},
    {"NBAL", "ст.бюджета", false},
    {"NMBAL", "наим. статьи", false},
    {"FIOZ", "заказчик", false},
    {"NMPOL", "получатель", false},
    {"INNPOL", "инн получ.", false},
    {"KPPL", "КПП получ.", false},
    {"ACCPOL", "сч.получ.", false},
    {"BNKPOL", "банк получ.", false},
    {"BICBPOL", "БИК б.получ.", false},
    {"KABP", "К/С б.получ.", false},
    {"GROUND", "назначение", true},
    {"D2", "Дт. к опл", true},
    {"D5", "Дт. приема", true},
    {"DOGFIN", "Код ЦФО ГАЛЬТ", false},
    {"FPROG", "фсп", false},   // last, since only central company mode shows it
};

} // namespace

// The panel reads like a form: five label/edit pairs a line, then the term and the request type, the text
// tabs beside the pickers, the kind of money or the forecast and ВИРС lines, and the classification. Widgets
// are made in that order, which is also the order the Tab key visits them.
void Twnd_z::buildDetail()
{
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Panel4);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int pair = 0; pair < detailPairsPerLine; ++pair)
        grid->setColumnStretch(pair * 2 + 1, 1);

    int row = addDetailFields(grid);
    addTermLine(grid, row++);
    addTextsAndPickers(grid, row++);
    addMoneyAndCentralLines(grid, row);
    grid->setRowStretch(row + 2, 1);   // a panel taller than its lines keeps them at the top

    // A small window still shows every field whole: the panel scrolls when the window is lower or narrower.
    detailArea_ = ui::scrollingPanel(Panel4, this);
    splitter_->addWidget(detailArea_);

    on(Button30, &QPushButton::clicked, &Twnd_z::Button30Click);
    on(Button37, &QPushButton::clicked, &Twnd_z::Button37Click);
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
        label->setBuddy(edit);
        grid->addWidget(label, i / detailPairsPerLine, (i % detailPairsPerLine) * 2);
        grid->addWidget(edit, i / detailPairsPerLine, (i % detailPairsPerLine) * 2 + 1);
        ui::bind(edit, *DataSource1, field, QString::fromLatin1(f.format));
        if (f.guarded)
            guarded_.append(edit);
        if (field == u"N")
            numberEdit = edit;
        if (field == u"DOGFIN") {
            dogfinEdit = edit;
            labelCfo = label;
            labelCfo->installEventFilter(this);
            // Central company mode hides "Код ЦФО ГАЛЬТ" with its unlock but may show the field: it then
            // reads as the department of the department request it holds.
            labelDogfin = make<QLabel>(QStringLiteral("labelDogfin"), QStringLiteral("Деп. заявки"));
            labelDogfin->setParent(Panel4);
            labelDogfin->setBuddy(edit);
            grid->addWidget(labelDogfin, i / detailPairsPerLine, (i % detailPairsPerLine) * 2);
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

// Payment term with its picker, the request type and its balance check.
void Twnd_z::addTermLine(QGridLayout* grid, int row)
{
    termLabel = make<QLabel>(QStringLiteral("termLabel"), QStringLiteral("Срок к опл."));
    termLabel->installEventFilter(this);
    auto* termEdit = make<QLineEdit>(QStringLiteral("editSROKZ"));
    termLabel->setBuddy(termEdit);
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

    kprogBox = make<QComboBox>(QStringLiteral("kprogBox"));
    kprogBox->addItems({QString(), QStringLiteral("зарплата"), QStringLiteral("ЕСН")});
    ui::bind(kprogBox, *DataSource1, QStringLiteral("KPROG"));
    Button37 = make<QPushButton>(QStringLiteral("Button37"), QStringLiteral("Остаток"));
    auto* kprogLabel = captionOf(kprogBox, "Тип заявки");
    auto* type = new QHBoxLayout;
    type->addWidget(kprogLabel);
    type->addWidget(kprogBox, 1);
    type->addWidget(Button37);

    for (QWidget* w : std::initializer_list<QWidget*>{termLabel, termEdit, termPicker, kprogLabel, kprogBox, Button37})
        w->setParent(Panel4);
    // Term and type take the width of the fields above them, so that the line never widens the panel.
    grid->addWidget(termLabel, row, 0);
    grid->addLayout(term, row, 1, 1, 2);
    grid->addLayout(type, row, 3, 1, 3, Qt::AlignVCenter);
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
    auto tabEdit = [this](QWidget* page, const char* field, const char* caption = nullptr) {
        auto* edit = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        if (caption) {
            QLabel* label = captionOf(edit, caption);
            label->setParent(page);
            page->layout()->addWidget(label);
        } else {
            edit->setAccessibleName(tabs->tabText(tabs->count() - 1));
        }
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
    tabEdit(contract, "KDG", "Код дог.");
    tabEdit(contract, "EDG", "Этап дог.");
    guarded_.append(tabEdit(contract, "VDG", "Вид дог."));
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

// A caption for a widget of the panel that has no label of its own; messages about its field use it too.
QLabel* Twnd_z::captionOf(QWidget* widget, const char* caption)
{
    auto* label = make<QLabel>(QStringLiteral("label") + widget->objectName(), QString::fromUtf8(caption));
    label->setBuddy(widget);
    return label;
}

// The kind and form of money (outside central company mode), the forecast amount and mark, the ВИРС request,
// side by side in one line, since each mode shows only some of them; then the classification of central
// company mode.
void Twnd_z::addMoneyAndCentralLines(QGridLayout* grid, int row)
{
    auto line = [this](const char* name) {
        auto* frame = make<QFrame>(QString::fromLatin1(name));
        frame->setParent(Panel4);
        auto* box = new QHBoxLayout(frame);
        box->setContentsMargins(0, 0, 0, 0);
        return frame;
    };
    // Captioned widgets side by side in one line; a stretch > 0 lets the widget take the free width.
    auto addCaptioned = [this](QFrame* into, QWidget* widget, const char* caption, int stretch = 0) {
        QLabel* label = captionOf(widget, caption);
        for (QWidget* w : {(QWidget*)label, widget}) {
            w->setParent(into);
            static_cast<QHBoxLayout*>(into->layout())->addWidget(w, w == widget ? stretch : 0);
        }
    };
    tbudGroup = make<ui::RadioGroup>(QStringLiteral("tbudGroup"), QStringLiteral("Тип средств"),
                                     QStringList{QStringLiteral("ДОФИНАНСИРОВ"), QStringLiteral("ТЕКУЩИЙ"),
                                                 QStringLiteral("ЗАДOЛЖЕННОСТЬ")});
    tbudGroup->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    zzGroup = make<ui::RadioGroup>(QStringLiteral("zzGroup"), QStringLiteral("Форма средств"),
                                   QStringList{QStringLiteral("ДЕНЕЖН.СР-ВА"), QStringLiteral("ЗАЧЕТ")});
    zzGroup->setValues({QStringLiteral("0"), QStringLiteral("1")});
    ui::bind(tbudGroup, *DataSource1, QStringLiteral("TBUD"));
    ui::bind(zzGroup, *DataSource1, QStringLiteral("ZZ"));
    for (ui::RadioGroup* g : {tbudGroup, zzGroup}) {
        g->setParent(Panel4);
        layInOneLine(g);
    }

    Panel11 = line("Panel11");
    auto* sprog = make<QLineEdit>(QStringLiteral("editSPROG"));
    ui::bind(sprog, *DataSource1, QStringLiteral("SPROG"), QString::fromLatin1(kAmount));
    DBEdit54 = make<QLineEdit>(QStringLiteral("DBEdit54"));
    DBEdit54->setReadOnly(true);
    DBEdit54->setMinimumWidth(DBEdit54->fontMetrics().horizontalAdvance(QStringLiteral("ПРОГНОЗ")) + 12);
    DBEdit54->installEventFilter(this);
    addCaptioned(Panel11, sprog, "Прогнозная сумма", 1);
    addCaptioned(Panel11, DBEdit54, "прогноз", 1);

    // ВИРС request number and position, the ЗОРБ code and the blocking mark of the payment order.
    Panel12 = line("Panel12");
    const std::pair<const char*, const char*> virs[] = {
        {"SEMN", "З.ВИРС"}, {"SEMP", "П.ВИРС"}, {"ZARB", "Контр.ЗОРБ"}, {"ID", "Блок.п.п."}};
    for (const auto& [field, caption] : virs) {
        auto* e = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        addCaptioned(Panel12, e, caption, 1);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
    }
    auto* money = new QHBoxLayout;
    money->addWidget(tbudGroup);
    money->addWidget(zzGroup);
    money->addWidget(Panel11, 2);
    money->addWidget(Panel12, 3);
    money->addStretch(1);
    grid->addLayout(money, row, 0, 1, detailColumns);

    // Business unit, ЦФО, project, kind of activity: each list beside the code the record holds.
    p1 = line("p1");
    const std::pair<const char*, const char*> codes[] = {
        {"VAYN", "МВЗ"}, {"ZFO", "ЦФО"}, {"PROEKT", "Проект"}, {"VIDDT", "Вид"}};
    QComboBox** boxes[] = {&ccb1, &ccb2, &ccb3, &ccb4};
    for (int box = 1; box <= 4; ++box) {
        QComboBox*& combo = *boxes[box - 1];
        combo = make<QComboBox>(QStringLiteral("ccb%1").arg(box));
        // Items are long names: the list shows as much of them as the line leaves.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
        addCaptioned(p1, combo, codes[box - 1].second, 1);
        const QString field = QString::fromLatin1(codes[box - 1].first);
        ui::bindChoice(combo, *DataSource1, field, ui::ItemValue::Code);
        auto* e = make<QLineEdit>(QStringLiteral("edit") + field);
        e->setParent(p1);
        e->setReadOnly(true);
        e->setAccessibleName(QString::fromUtf8(codes[box - 1].second));
        p1->layout()->addWidget(e);
        ui::bind(e, *DataSource1, field);
        e->installEventFilter(this);
        clearOnDblClick_.insert(e, field);
    }
    vdButton = make<QPushButton>(QStringLiteral("vdButton"), QStringLiteral("ВД/"));
    vdButton->setParent(p1);
    p1->layout()->addWidget(vdButton);
    pickers_.append(vdButton);   // the shared reference picker writes VAYN
    grid->addWidget(p1, row + 1, 0, 1, detailColumns);
}
