// The archive check window: its options, the run and the findings with both
// counters.
#include "contracts/tw_kd.h"

#include "contracts/archive_check.h"
#include "contracts/period_collection_link.h"
#include "contracts/twnd_dgv.h"
#include "platform/text/clock.h"
#include "ui/pick_targets.h"
#include "ui/progress.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Checks contract sums against the archive of payment documents and lists what it finds as text.
// The constructor only lays out the options and connects the buttons; the work is in Button2Click,
// which collects the documents through collection_, takes the registers, turns the check boxes
// into options and passes all of it to checkArchive. The link must therefore be set before a run.
// Findings go to Memo1, and the two counters to a closing message.
Tw_kd::Tw_kd(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_kd"), QStringLiteral("Контроль сумм договоров по архиву платежей"))
{
    // The date is shown but cannot be changed. Button2Click reads the start of the collection from
    // this widget, so this value is the one place that sets it.
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"), QDate(2005, 1, 1));
    dtp1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp1->setEnabled(false);
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Полные договора"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("Наим этапов(не пустых)"));
    cb2->setChecked(true);
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("Упрощенные договора"));
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("Для 0 этапов уст.признак СТАРТ."));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Контроль"));
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Read-only text stays selectable by mouse and keyboard, because the closing message tells the
    // user to copy the findings from here.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ProgressBar1 = make<QProgressBar>(QStringLiteral("ProgressBar1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Контроль с "), dtp1);
    auto* options = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cb1), static_cast<QWidget*>(cb2), static_cast<QWidget*>(cb3),
                       static_cast<QWidget*>(cb4)})
        options->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Button1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(options);
    v->addLayout(buttons);
    v->addWidget(Memo1, 1);
    on(Button2, &QPushButton::clicked, &Tw_kd::Button2Click);
    on(Button1, &QPushButton::clicked, [this] { hide(); });
    setCloseOnEscape(true);
    resize(900, 600);
}

// The order matters: checkArchive reads the folder of collection_, so getdocd has to fill it
// first.
void Tw_kd::Button2Click()
{
    if (!collection_)
        ui::refuse(ws, QStringLiteral("Сбор документов периода недоступен"));
    {
        // The block ends the life of shown before ProgressBar1 is given a new range for the check
        // itself.
        const contracts::CollectionProgressShown shown(*collection_, ui::barProgress(ProgressBar1));
        collection_->getdocd(1, -1, dtp1->date(), text::today(), -1, true);
    }
    Memo1->clear();
    // An existing contracts window supplies its own registers; otherwise they are read from the
    // database folder.
    const QList<contracts::RegisterEntry> registers =
        ws.wnd_dgv ? ws.wnd_dgv->registers() : contracts::readRegisters(ws.state.db_path);
    contracts::ArchiveCheckOptions options;
    options.fullHeads = cb1->isChecked();
    options.stageNames = cb2->isChecked();
    options.simplifiedHeads = cb3->isChecked();
    options.markStart = cb4->isChecked();
    // The range is the number of checked tables, so the bar counts tables, not contracts.
    ProgressBar1->setRange(0, int(contracts::checkedTables().size()));
    ProgressBar1->setValue(0);
    const contracts::ArchiveCheck found =
        contracts::checkArchive(ws.state.db_path, collection_->folder(), registers, options, ui::barStep(ProgressBar1));
    Memo1->setPlainText(found.findings.join(QStringLiteral("\n")));
    dialogs().message(QStringLiteral("Ошибок с суммами ") + QString::number(found.sumErrors) +
                      QStringLiteral("\r\nНесоотв.наименований этапов ") + QString::number(found.nameMismatches) +
                      QStringLiteral("\r\nИнформацию об ошибках Вы можете выделить на экране (CTRL-C)  и "
                                     "скопировать в файл (CTRL-V)\r\n"));
}
