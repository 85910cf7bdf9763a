// The detail panel of the requests window, its forecast, ВИРС and classification panels, the grid columns
// and the shortcut keys.
#include "requests/paydoc_states.h"
#include "requests/twnd_z.h"
#include "ui/field_link.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct DetailField {
    const char* field;
    const char* caption;
    bool guarded;   // editable only when the mode allows editing
};

// Fields of the detail panel, captions as the grid titles them.
const DetailField detailFields[] = {
    {"N", "№ заявки", true},          {"D1", "Дата з.", true},          {"KVIT", "состояние", false},
    {"SUMZ", "сумма заявки", true},   {"SUM0", "Остаток ", true},       {"VALZ", "вал.з", false},
    {"VAL", "вал.о", false},          {"SUM", "сумма п.п.", true},      {"KURSZ", "Курс з.", true},
    {"KURSO", "Курс опл.", true},     {"NBAL", "ст.бюджета", false},    {"NMBAL", "наименование статьи", false},
    {"FIOZ", "заказчик", false},      {"NMPOL", "получатель", false},   {"INNPOL", "инн получ.", false},
    {"KPPL", "КПП получ.", false},    {"ACCPOL", "сч.получ.", false},   {"BNKPOL", "банк получ.", false},
    {"BICBPOL", "БИК б.получ.", false}, {"KABP", "К/С б.получ.", false}, {"GROUND", "назначение", true},
    {"D2", "Дт. к опл", true},        {"D5", "Дт. приема", true},       {"FPROG", "фсп", false},
    {"DOGFIN", "Код ЦФО ГАЛЬТ", false},
};

} // namespace

void Twnd_z::buildDetail()
{
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::StyledPanel);
    Panel4->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* grid = new QGridLayout(Panel4);
    grid->setVerticalSpacing(2);
    static_cast<QBoxLayout*>(layout())->insertWidget(layout()->count() - 1, Panel4);

    int i = 0;
    for (const DetailField& f : detailFields) {
        const QString field = QString::fromLatin1(f.field);
        auto* label = make<QLabel>(QStringLiteral("label") + field, QString::fromUtf8(f.caption));
        auto* edit = make<QLineEdit>(QStringLiteral("edit") + field);
        label->setParent(Panel4);
        edit->setParent(Panel4);
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(edit, i / 4, (i % 4) * 2 + 1);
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
    const int row = i / 4 + 1;

    termLabel = make<QLabel>(QStringLiteral("termLabel"), QStringLiteral("Срок к опл."));
    termLabel->installEventFilter(this);
    auto* termEdit = make<QLineEdit>(QStringLiteral("editSROKZ"));
    termEdit->setInputMask(QStringLiteral("##.##.####"));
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
    for (QWidget* w : std::initializer_list<QWidget*>{termLabel, termEdit, termPicker})
        w->setParent(Panel4);
    grid->addWidget(termLabel, row, 0);
    grid->addWidget(termEdit, row, 1);
    grid->addWidget(termPicker, row, 2);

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
    for (QWidget* w : std::initializer_list<QWidget*>{tbudGroup, zzGroup, kprogBox})
        w->setParent(Panel4);
    grid->addWidget(tbudGroup, row, 3, 1, 2);
    grid->addWidget(zzGroup, row, 5);
    grid->addWidget(kprogBox, row, 6);

    // Basis, note, primary documents and contract data on tabs.
    tabs = make<QTabWidget>(QStringLiteral("PageControl1"));
    tabs->setParent(Panel4);
    auto tab = [this](const QString& caption) {
        auto* page = new QWidget;
        new QHBoxLayout(page);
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
    tabs->setMaximumHeight(90);
    grid->addWidget(tabs, row + 1, 0, 1, 6);
    Button37 = make<QPushButton>(QStringLiteral("Button37"), QStringLiteral("Остаток"));
    Button37->setParent(Panel4);
    grid->addWidget(Button37, row + 1, 6);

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
    int col = 0;
    for (const Picker& p : pickers) {
        *p.slot = make<QPushButton>(QString::fromLatin1(p.name), QString::fromUtf8(p.caption));
        (*p.slot)->setParent(Panel4);
        grid->addWidget(*p.slot, row + 2, col++);
        pickers_.append(*p.slot);
    }

    // Forecast amount and mark.
    Panel11 = make<QFrame>(QStringLiteral("Panel11"));
    auto* forecast = new QHBoxLayout(Panel11);
    auto* sprog = make<QLineEdit>(QStringLiteral("editSPROG"));
    ui::bind(sprog, *DataSource1, QStringLiteral("SPROG"));
    DBEdit54 = make<QLineEdit>(QStringLiteral("DBEdit54"));
    DBEdit54->setReadOnly(true);
    DBEdit54->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{sprog, DBEdit54}) {
        w->setParent(Panel11);
        forecast->addWidget(w);
    }
    grid->addWidget(Panel11, row + 3, 0, 1, 3);

    // ВИРС request number and position, the ЗОРБ code and the blocking mark.
    Panel12 = make<QFrame>(QStringLiteral("Panel12"));
    auto* virs = new QHBoxLayout(Panel12);
    for (const char* field : {"SEMN", "SEMP", "ZARB", "ID"}) {
        auto* e = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        e->setParent(Panel12);
        virs->addWidget(e);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
    }
    grid->addWidget(Panel12, row + 3, 3, 1, 3);

    // Classification of central company mode: business unit, ЦФО, project, kind of activity.
    p1 = make<QFrame>(QStringLiteral("p1"));
    auto* classes = new QHBoxLayout(p1);
    int box = 0;
    for (QComboBox** slot : {&ccb1, &ccb2, &ccb3, &ccb4}) {
        *slot = make<QComboBox>(QStringLiteral("ccb%1").arg(++box));
        (*slot)->setParent(p1);
        classes->addWidget(*slot);
        connect(*slot, &QComboBox::activated, this, [this, box] { dispatch([this, box] { classificationChosen(box); }); });
    }
    for (const char* field : {"VAYN", "ZFO", "PROEKT", "VIDDT"}) {
        auto* e = make<QLineEdit>(QStringLiteral("edit") + QString::fromLatin1(field));
        e->setParent(p1);
        e->setReadOnly(true);
        classes->addWidget(e);
        ui::bind(e, *DataSource1, QString::fromLatin1(field));
        e->installEventFilter(this);
        clearOnDblClick_.insert(e, QString::fromLatin1(field));
    }
    vdButton = make<QPushButton>(QStringLiteral("vdButton"), QStringLiteral("ВД/"));
    vdButton->setParent(p1);
    classes->addWidget(vdButton);
    pickers_.append(vdButton);   // the shared reference picker writes VAYN
    grid->addWidget(p1, row + 4, 0, 1, 7);

    on(Button30, &QPushButton::clicked, &Twnd_z::Button30Click);
    on(Button37, &QPushButton::clicked, &Twnd_z::Button37Click);
    implemented_.insert(Button30);
    implemented_.insert(Button37);
}

void Twnd_z::buildShortcuts()
{
    auto key = [this](const QKeySequence& sequence, void (Twnd_z::*handler)()) {
        auto* s = new QShortcut(sequence, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_A), &Twnd_z::Action3Execute);
    key(QKeySequence(Qt::CTRL | Qt::Key_P), &Twnd_z::Pnotp);
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), &Twnd_z::Action5Execute);
    key(QKeySequence(Qt::CTRL | Qt::Key_S), &Twnd_z::Action4Execute);
}

namespace {

QString nameIn(const QHash<QString, QHash<QString, QString>>& names, const char* which, const QVariant& code)
{
    const QString key = code.toString().trimmed();
    if (key.isEmpty())
        return {};
    const auto& table = names.value(QString::fromLatin1(which));
    // Kinds of activity are stored as numbers in their dictionary and as two-digit text in documents.
    return table.value(key, table.value(QString::number(key.toInt())));
}

} // namespace

void Twnd_z::setupGrid()
{
    using ui::Column;
    const bool central = ws.state.dorn_mode;
    auto field = [](const char* name, const char* caption, const char* format = "") {
        Column c;
        c.field = QString::fromLatin1(name);
        c.caption = QString::fromUtf8(caption);
        c.format = QString::fromLatin1(format);
        return c;
    };
    auto calc = [](const char* caption, std::function<QVariant(const ui::RowValues&)> f, const char* format = "") {
        return Column::calculated(QString::fromUtf8(caption), std::move(f), QString::fromLatin1(format));
    };
    auto named = [this](const char* which, const char* codeField) {
        return [this, which, codeField](const ui::RowValues& r) {
            return QVariant(nameIn(names_, which, r[QString::fromLatin1(codeField)]));
        };
    };
    QList<Column> columns{
        field("PRINT", "п"),
        field("N", "№ заявки"),
        calc("состояние", [](const ui::RowValues& r) { return QVariant(requests::stateWord(r[QStringLiteral("KVIT")].toString())); }),
        field("D1", "Дата з."),
        field("SUMZ", "сумма заявки", "#,#.00"),
        field("VALZ", "вал.з"),
        field("SUM0", "Остаток ", "#,#.00"),
        field("NMPOL", "получатель"),
        field("INNPOL", "инн получ."),
        field("ACCPOL", "сч.получ."),
        field("NBAL", "ст.бюджета"),
        field("NMBAL", "наименование статьи"),
        field("FIOZ", "заказчик"),
        field("OSN", "основание"),
        field("GROUND", "назначение"),
        field("SUM", "сумма п.п.", "#,#.00"),
        field("VAL", "вал.о"),
        field("KURSO", "Курс опл."),
        calc("Оплата в RUR",
             [](const ui::RowValues& r) {
                 const QVariant sum = r[QStringLiteral("SUM")];
                 const auto rub = requests::paymentInRoubles(sum.isValid() ? std::optional(sum.toDouble()) : std::nullopt,
                                                             r[QStringLiteral("KURSO")].toString());
                 return rub ? QVariant(*rub) : QVariant();
             },
             "#,#.00"),
        calc("тип опл", [](const ui::RowValues& r) { return QVariant(requests::paymentKindWord(r[QStringLiteral("TPOPL")].toString())); }),
        field("NP", "N п.п."),
        field("D2", "Дт. к опл"),
        field("D3", "Дт.опл."),
        field("D4", "Дт п.п."),
        field("D5", "Дт. приема"),
        field("SROKZ", "Срок опл."),
        field("FIOKV", "Готовил"),
        field("R1", "Бухгалтер"),
        field("R3", "Примечание"),
        field("BUD", "перерасход БДДС"),
        calc("МВЗ", named("bizp", "VAYN")),
        field("ZFO", "ЦФО"),
        calc("ЦФО наим.", named("zfo", "ZFO")),
        field("PROEKT", "Проект"),
        calc("Проект наим.", named("proekt", "PROEKT")),
        field("VIDDT", "Вид"),
        calc("Вид наим.", named("viddt", "VIDDT")),
        field("NOMDOC", "ОРГ"),
        field("ZR3", "Код заявки"),
        field("SEMN", "З.ВИРС"),
        field("SEMP", "П.ВИРС"),
        field("NOMDOG", "Дог.ВИРС"),
        field("KDG", "Код дог."),
        field("EDG", "Этап дог."),
        field("VDG", "Вид дог."),
        field("ZR2", "Первичные документы"),
        field("SPROG", "Прогнозная сумма", "#,#.00"),
        field("FPROG", "фсп"),
        calc("прогноз", [](const ui::RowValues& r) { return QVariant(requests::forecastWord(r[QStringLiteral("PRINT")].toString())); }),
        field("KPROG", "Тип заявки"),
        field("NDS", "% ндс"),
        field("SNDS", "НДС", "#,#.00"),
        field("TIPP", "Выгр."),
        field("KL", "-"),
    };
    // Central company mode shows the classification with its names and hides the department request code;
    // the other modes the other way round.
    for (Column& c : columns) {
        const bool classification = c.caption.startsWith(QStringLiteral("ЦФО")) ||
                                    c.caption.startsWith(QStringLiteral("Проект")) ||
                                    (c.caption.startsWith(QStringLiteral("Вид")) && c.caption != QStringLiteral("Вид дог."));
        if (classification)
            c.visible = central;
        if (c.field == u"ZR3")
            c.visible = !central;
        if (c.field == u"FPROG")
            c.visible = central;
    }
    DBGrid2->setColumns(columns);
}
