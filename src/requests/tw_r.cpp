// The register parameters dialog: preparation on each showing, the choices it hands over, the taxpayer
// number check that keeps it open.
#include "requests/tw_r.h"

#include "budget/quarter_articles.h"
#include "platform/dbf/scan.h"
#include "shell/classifier_lists.h"
#include "shell/startup.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Collects the settings of a register and hands them over as options and reg_filter. FormShow
// adapts the controls to the working mode, refills the lists and reads the signers; rg2Click shows
// the panels that suit the chosen kind. Button1Click then copies the controls into options and
// ends with OK, or stays open when the taxpayer number has a wrong length. Part of options is
// filled by readSigners on showing, so the options object must not be reset as a whole on
// printing.
const QStringList kKinds{QStringLiteral("реестр заявок(платежей)"), QStringLiteral("прогнозный реестр"),
                         QStringLiteral("заявки из прогноз.реестра")};
const QString kSpecialKind = QStringLiteral("специализированный");
const QStringList kWidths{QStringLiteral("min"), QStringLiteral("2X"), QStringLiteral("max")};

QFrame* framed(ui::Window& w, const char* name)
{
    auto* f = w.make<QFrame>(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The code of a classification item: its text before `separator`; nothing chosen gives an empty code.
QString codeOf(const QComboBox* box, const QString& separator)
{
    // An index of -1 means nothing is chosen, and the code is then empty whatever text the box may
    // show.
    const QString item = box->currentIndex() >= 0 ? box->currentText() : QString();
    // Only the part before the first separator counts: "12/3/Отдел" with "/" gives "12". An item
    // without the separator is returned whole.
    return item.section(separator, 0, 0).trimmed();
}

} // namespace

Tw_r::Tw_r(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_r"), QStringLiteral("Параметры Реестра"))
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    root->addLayout(top);
    dtr1 = make<QDateEdit>(QStringLiteral("dtr1"));
    dtr1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtr1->setCalendarPopup(true);
    top->addWidget(make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Дата Реестра ")), 0, 0);
    top->addWidget(dtr1, 0, 1);
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Вкл.част.заявки"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("В рублях"));
    cb2->setChecked(true);
    cb20 = make<QCheckBox>(QStringLiteral("cb20"), QStringLiteral("вкл свод"));
    cb20->setChecked(true);
    ce = make<QCheckBox>(QStringLiteral("ce"), QStringLiteral("в EXCEL"));
    top->addWidget(cb1, 0, 2);
    top->addWidget(cb2, 0, 3);
    top->addWidget(cb20, 0, 4);
    top->addWidget(ce, 0, 5);
    Label12 = make<QLabel>(QStringLiteral("Label12"), QStringLiteral("Приоритет"));
    cpri = make<QComboBox>(QStringLiteral("cpri"));
    cpri->addItem(QStringLiteral("ВСЕ"));
    // Item 0 is "ВСЕ" and item n is priority n, so Button1Click can use the index as the priority
    // itself. A new item placed in front would shift them.
    for (int i = 1; i <= 9; ++i)
        cpri->addItem(QString::number(i));
    top->addWidget(Label12, 1, 0);
    top->addWidget(cpri, 1, 1);

    auto* choices = new QHBoxLayout;
    root->addLayout(choices);
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("Вид реестра"), kKinds);
    rg10 = make<ui::RadioGroup>(QStringLiteral("rg10"), QStringLiteral("Сортировка заявок"),
                                QStringList{QStringLiteral("По получателю"), QStringLiteral("По получателю и сроку оплаты"),
                                            QStringLiteral("По сроку оплаты и получателю"),
                                            QStringLiteral("По номеру заявки")});
    rg10->setItemIndex(0);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("На печать"),
                               QStringList{QStringLiteral("Неотмеченные"), QStringLiteral("Отмеченные")});
    rg1->setItemIndex(0);
    rp1 = make<ui::RadioGroup>(QStringLiteral("rp1"), QStringLiteral("Получатель"), kWidths);
    ro1 = make<ui::RadioGroup>(QStringLiteral("ro1"), QStringLiteral("Осн/Прим"), kWidths);
    rp1->setItemIndex(0);
    ro1->setItemIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{rg2, rg10, rg1, rp1, ro1})
        choices->addWidget(w);
    connect(rg2, &ui::RadioGroup::changed, this, [this] { dispatch([this] { rg2Click(); }); });

    Panel5 = framed(*this, "Panel5");
    auto* p5 = new QGridLayout(Panel5);
    e2 = make<QLineEdit>(QStringLiteral("e2"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    const QStringList p5Captions{QStringLiteral("ИНН получателя"), QStringLiteral("Код договора"),
                                 QStringLiteral("№ св.реестра")};
    const QList<QLineEdit*> p5Edits{e2, Edit2, Edit3};
    for (int i = 0; i < 3; ++i) {
        p5->addWidget(new QLabel(p5Captions[i], Panel5), 0, i);
        p5->addWidget(p5Edits[i], 1, i);
    }
    root->addWidget(Panel5);

    Panel3 = framed(*this, "Panel3");
    auto* p3 = new QGridLayout(Panel3);
    cb10 = make<QComboBox>(QStringLiteral("cb10"));
    cb11 = make<QComboBox>(QStringLiteral("cb11"));
    cb12 = make<QComboBox>(QStringLiteral("cb12"));
    cbb = make<QComboBox>(QStringLiteral("cbb"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    const QStringList p3Captions{QStringLiteral("ЦФО"), QStringLiteral("Вид дт."), QStringLiteral("Проект"),
                                 QStringLiteral("Статья"), QStringLiteral("Осн.")};
    const QList<QWidget*> p3Edits{cb10, cb11, cb12, cbb, Edit1};
    for (int i = 0; i < 5; ++i) {
        p3->addWidget(new QLabel(p3Captions[i], Panel3), i, 0);
        p3->addWidget(p3Edits[i], i, 1);
    }
    root->addWidget(Panel3);

    Panel4 = framed(*this, "Panel4");
    auto* p4 = new QGridLayout(Panel4);
    c1p = make<QComboBox>(QStringLiteral("c1p"));
    c2p = make<QComboBox>(QStringLiteral("c2p"));
    p4->addWidget(new QLabel(QStringLiteral("Первая подпись"), Panel4), 0, 0);
    p4->addWidget(c1p, 0, 1);
    p4->addWidget(new QLabel(QStringLiteral("Вторая подпись"), Panel4), 1, 0);
    p4->addWidget(c2p, 1, 1);
    root->addWidget(Panel4);

    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Печать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    Button1->setDefault(true);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Tw_r::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_r::Button2Click);
}

void Tw_r::FormShow()
{
    const ui::WorkingState& s = ws.state;
    cpri->setCurrentIndex(0);
    cpri->setVisible(s.dorn_mode);
    Label12->setVisible(s.dorn_mode);
    ce->setChecked(s.luma_mode);
    Panel4->setVisible(s.luma_mode);
    cb2->setVisible(s.dorn_mode && !s.vayn_mode);
    cb20->setVisible(!s.dorn_mode && requestList == 4);
    if (s.dorn_mode) {
        // The window can be shown repeatedly, so the fourth kind is added just once. It takes
        // index 3, which rg2Click tests for; inserting a kind before it would break that test.
        if (rg2->items().size() < 4)
            rg2->setItems(kKinds + QStringList{kSpecialKind});
        // The items are added anew on each showing; without clearing first, the articles in cbb
        // would appear twice on the second one.
        for (QComboBox* box : {cb10, cb11, cb12, cbb})
            box->clear();
        shell::fillClassifierLists(ws, 8);
        cbb->addItems(budget::quarterArticleItems(s.db_path, shell::businessDate(s)));
        // A combo box selects its first item when filled from empty. Index -1 undoes this, so a
        // classification the user did not touch gives an empty code instead of the first item's.
        for (QComboBox* box : {cb10, cb11, cb12, cbb})
            box->setCurrentIndex(-1);
    }
    // The panels must be set even when the first kind is already selected, since setting the same
    // index again is no change to report. In the other case the new index reaches rg2Click through
    // the changed signal connected in the constructor.
    if (rg2->itemIndex() == 0)
        rg2Click();
    else
        rg2->setItemIndex(0);
    readSigners();
}

// Refills both signature lists and the signer fields of options from the table fiorst. Everything
// is emptied first, so a missing table leaves empty lists and no signer from the previous showing.
void Tw_r::readSigners()
{
    c1p->clear();
    c2p->clear();
    options.signer3.clear();
    options.investSigner.clear();
    options.investKind.clear();
    if (dbf::Table::exists(ws.state.db_path, QStringLiteral("fiorst"))) {
        dbf::Scan scan(ws.state.db_path, QStringLiteral("fiorst"));
        const dbf::Layout& l = scan.layout();
        const int n = l.indexOf(u"N"), fio = l.indexOf(u"FIO"), dg = l.indexOf(u"DG"), r1 = l.indexOf(u"R1");
        // All four fields are required, and the check comes before the scan because the row code
        // below uses the indexes without testing them.
        if (n < 0 || fio < 0 || dg < 0 || r1 < 0)
            throw dbf::Error(QStringLiteral("Нет поля"), scan.path(), 0, QStringLiteral("N, FIO, DG, R1"));
        scan.forEach([&](const dbf::RecordView& r) {
            const QString signer = r.string(fio) + QStringLiteral(" : ") + r.string(dg);
            // Field N routes the row: 1 and 2 add a choice to the first or second list, 3 sets the
            // third signer, where the last such row wins. A row without a number counts as 0 and
            // is skipped here.
            switch (int(r.number(n).value_or(0))) {
            case 1: c1p->addItem(signer); break;
            case 2: c2p->addItem(signer); break;
            case 3: options.signer3 = signer; break;
            default: break;
            }
            // This test is independent of N: a row with N = 1 and a filled R1 is offered as first
            // signer and is also taken as investSigner. If several rows fill R1, the last one
            // stays.
            if (!r.string(r1).isEmpty()) {
                options.investSigner = signer;
                options.investKind = r.string(r1);
            }
        });
    }
    c1p->setCurrentIndex(c1p->count() ? 0 : -1);
    c2p->setCurrentIndex(c2p->count() ? 0 : -1);
}

void Tw_r::rg2Click()
{
    const int kind = rg2->itemIndex();
    Panel3->setVisible(kind == 3);
    // The choice between marked and unmarked requests is offered for kinds 0 and 3; the
    // classification panel belongs to kind 3 alone.
    rg1->setVisible(kind == 0 || kind == 3);
    // The dialog takes the height of the panels it shows now.
    layout()->activate();
    adjustSize();
}

void Tw_r::Button1Click()
{
    const ui::WorkingState& s = ws.state;
    requests::RegisterOptions& o = options;
    o.date = dtr1->date();
    o.includeParts = cb1->isChecked();
    // The conditional covers the whole condition: a ticked cb2 outside vayn_mode gives 1000,
    // everything else 1. The tick counts even while FormShow keeps the box hidden, and the
    // constructor sets it.
    o.amountFactor = cb2->isChecked() && !s.vayn_mode ? 1000 : 1;
    o.priority = s.dorn_mode ? std::max(0, cpri->currentIndex()) : 0;
    o.includeConsolidated = cb20->isChecked();
    // With no button selected the index is -1 and is raised to 0, the first entry. The numbers are
    // cast straight to the enumerations, so the order of the captions in rg2 and rg10 must match
    // the order of the enumerators.
    o.kind = requests::RegisterKind(std::max(0, rg2->itemIndex()));
    o.sort = requests::RegisterSort(std::max(0, rg10->itemIndex()));
    o.marked = rg1->itemIndex() == 1;
    o.inn.clear();
    o.contract = Edit2->text().trimmed();
    o.groupRegister = Edit3->text().trimmed();
    o.excel = ce->isChecked();
    // The three entries stand for "min", "2X" and "max" in kWidths. ro1 sets two widths at once:
    // "min" gives a basis of 40 and a note of 50, "max" gives 250 for both.
    static const int payee[] = {40, 80, 250}, basis[] = {40, 80, 250}, note[] = {50, 80, 250};
    o.payeeWidth = payee[std::max(0, rp1->itemIndex())];
    o.basisWidth = basis[std::max(0, ro1->itemIndex())];
    o.noteWidth = note[std::max(0, ro1->itemIndex())];
    o.signer1 = c1p->currentText();
    o.signer2 = c2p->currentText();
    // The object survives from one printing to the next, so the classification, basis text and
    // filter are emptied here and filled again for the special kind alone. A plain register made
    // after a special one thus carries no old filter.
    o.cfo = o.activity = o.project = o.article = QString();
    o.cfoItem = o.activityItem = o.projectItem = o.articleItem = QString();
    o.basisText.clear();
    reg_filter.clear();
    if (o.kind == requests::RegisterKind::Special) {
        o.cfo = codeOf(cb10, QStringLiteral("/"));
        o.activity = codeOf(cb11, QStringLiteral("/"));
        o.project = codeOf(cb12, QStringLiteral("/"));
        // Article items separate code and name with " | " and not with "/", so a slash inside an
        // article code is kept.
        o.article = codeOf(cbb, QStringLiteral(" | "));
        o.cfoItem = cb10->currentText();
        o.activityItem = cb11->currentText();
        o.projectItem = cb12->currentText();
        o.articleItem = cbb->currentText();
        o.basisText = Edit1->text();
        const QString inn = e2->text().trimmed();
        if (!inn.isEmpty()) {
            // Only the length is tested: 10 or 12 characters pass, 11 are refused, and an empty
            // field means no selection by number. On refusal options is already partly overwritten
            // while reg_filter is empty, so the caller may use them only after OK.
            if (inn.size() != 10 && inn.size() != 12) {
                dialogs().message(requests::kRegisterInnRefusal, ui::MessageKind::Warning);
                return;
            }
            o.inn = inn;
        }
        // The filter is built from the codes in options, so it has to come after they are
        // assigned.
        reg_filter = requests::classificationFilter(o);
    }
    setModalResult(ui::ModalResult::Ok);
    hide();
}
