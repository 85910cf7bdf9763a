// The branch exchange window: the export side for a branch code of four characters, the import side otherwise.
#include "planning/tw_felk.h"

#include "planning/branch_exchange.h"
#include "platform/dbf/error.h"
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "ui/workstation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Drives the exchange of requests between branches through archives: one side writes requests to a
// table and packs it, the other unpacks an archive and then takes the requests from it. FormShow
// picks the visible side from the length of kpp_code. Import runs in two steps that must follow in
// order: Button4Click unpacks and calls setTaking(true), and just then is Button6Click reachable,
// which takes the requests and calls setTaking(false). The handlers leave the table work to
// planning functions, print the results in m1, and both directions save that text through saveLog.
const QString kArchiverFailed = QStringLiteral("Ошибка запуска АРХИВАТОРА");

} // namespace

Tw_felk::Tw_felk(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("w_felk"), QStringLiteral("Обмен данными ФЕЛК-ВАЙН"))
{
    Panel3 = make<QFrame>(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    dt1 = make<QDateEdit>(QStringLiteral("dt1"));
    dt2 = make<QDateEdit>(QStringLiteral("dt2"));
    for (QDateEdit* d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto* period = new QHBoxLayout(Panel3);
    period->addWidget(new QLabel(QStringLiteral("Период отбора документов"), Panel3));
    period->addWidget(dt1);
    period->addWidget(dt2);
    period->addStretch();
    Panel3->installEventFilter(this);

    exportPanel = make<QGroupBox>(QStringLiteral("exportPanel"), QStringLiteral("Выгрузка (ФЕЛК)"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выгрузить заявки "));
    Button3 =
        make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Выгрузить данные по итогам работы за период"));
    auto* ex = new QVBoxLayout(exportPanel);
    ex->addWidget(Button2);
    ex->addWidget(Button3);

    importPanel = make<QGroupBox>(QStringLiteral("importPanel"), QStringLiteral("Загрузка (ВАЙН)"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->setMinimumWidth(320);
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    e1->setReadOnly(true);
    e1->setMaximumWidth(80);
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Загрузить файл"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Получить заявки"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Загрузить данные по итогам работы"));
    auto* im = new QGridLayout(importPanel);
    im->addWidget(new QLabel(QStringLiteral("ЦФО"), importPanel), 0, 0);
    im->addWidget(cb1, 0, 1);
    im->addWidget(e1, 0, 2);
    im->addWidget(Button4, 1, 0, 1, 3);
    im->addWidget(Button6, 2, 0, 1, 3);
    im->addWidget(Button5, 3, 0, 1, 3);

    m1 = make<QPlainTextEdit>(QStringLiteral("m1"));
    m1->setReadOnly(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Panel3);
    root->addWidget(exportPanel);
    root->addWidget(importPanel);
    root->addWidget(m1, 1);
    root->addLayout(bottom);
    resize(640, 560);

    on(Button1, &QPushButton::clicked, &Tw_felk::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_felk::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_felk::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_felk::Button4Click);
    on(Button6, &QPushButton::clicked, &Tw_felk::Button6Click);
    on(cb1, &QComboBox::currentIndexChanged, &Tw_felk::cb1Change);
}

// Double-clicks on Panel3 are caught here because QFrame has no signal for them. Returning true
// ends the event; everything else goes on to the base class.
bool Tw_felk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel3 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Panel3DblClick(); });
        return true;
    }
    return ui::Window::eventFilter(watched, event);
}

void Tw_felk::closeEvent(QCloseEvent* event)
{
    // Between unpacking and taking the requests the window stays, as "Выход" is disabled then.
    if (Button6->isEnabled()) {
        event->ignore();
        return;
    }
    ui::Window::closeEvent(event);
}

void Tw_felk::FormShow()
{
    // The default period ends yesterday and starts seven days before that: opened on 15 March, it
    // runs from 7 to 14 March, eight days counting both ends.
    const QDate yesterday = text::today().addDays(-1);
    dt2->setDate(yesterday);
    dt1->setDate(yesterday.addDays(-7));
    cb1->blockSignals(true);
    cb1->clear();
    cb1->blockSignals(false);
    e1->clear();
    if (ws.wnd_main)
        ws.wnd_main->sbudp(5);
    // A combo box selects the first item it is given. Going back to -1 runs cb1Change with an
    // empty text, so e1 is empty too and Button4Click asks for a code until the user picks one.
    cb1->setCurrentIndex(-1);
    setTaking(false);
    // The length alone decides: a code such as "0312" opens the export side; a shorter or longer
    // one, or an empty one, opens the import side.
    const bool branch = ws.state.kpp_code.size() == 4;
    exportPanel->setVisible(branch);
    importPanel->setVisible(!branch);
}

// Shows both sides whatever the code is. This lasts until the next FormShow, which sets both
// panels again.
void Tw_felk::Panel3DblClick()
{
    exportPanel->setVisible(true);
    importPanel->setVisible(true);
}

void Tw_felk::Button1Click()
{
    // hide() sends no close event, so the check in closeEvent is not passed here; what holds the
    // window open is that setTaking(true) disables this button.
    hide();
}

void Tw_felk::line(const QString& text)
{
    m1->appendPlainText(text);
}

void Tw_felk::lines(const QStringList& texts)
{
    for (const QString& t : texts)
        line(t);
}

// Writes the whole text of m1 as it stands, so a line gets into the log only when it is added
// before this call. The prefix tells the outcome: empty or "z0312_" for success, "err_" or
// "err_z0312_" for failure, with the workstation's code in place of 0312.
void Tw_felk::saveLog(const QString& prefix)
{
    planning::saveExchangeLog(ws.state.db_path, planning::exchangeLogName(prefix, text::now()), m1->toPlainText());
}

// Keeps the two import steps exclusive. While an unpacked table waits, only Button6 of these four
// is enabled, so no second archive can be loaded over it. Button6's state is also what closeEvent
// asks, so there is no separate flag.
void Tw_felk::setTaking(bool taking)
{
    Button6->setEnabled(taking);
    for (QPushButton* b : {Button1, Button4, Button5})
        b->setEnabled(!taking);
}

void Tw_felk::Button2Click()
{
    m1->clear();
    const QString code = ws.state.kpp_code;
    const planning::ExchangeRun run = planning::exportRequests(ws.state.db_path, ws.state.tmp_dir, code);
    lines(run.lines);
    const QString archive = planning::exchangeArchiveBase(ws.state.inout_dir, code, text::today());
    const QString table = files::join(ws.state.tmp_dir, planning::exchangeTableName(code) + QStringLiteral(".dbf"));
    if (!planning::packArchive(ws.state.db_path, archive, table)) {
        dialogs().message(kArchiverFailed, ui::MessageKind::Error);
        line(kArchiverFailed + QStringLiteral("-файл для отправки не сформирован"));
        saveLog(QStringLiteral("err_"));
        return;
    }
    line(QStringLiteral("Заявки выгружены в файл ") + archive);
    saveLog(QString());
    line(QStringLiteral("Отправьте этот файл в центральное подразделение по эл.почте"));
}

void Tw_felk::Button3Click()
{
    if (!planning::sameExportMonth(dt1->date(), dt2->date())) {
        dialogs().message(QStringLiteral("Период выгрузки данных должен быть в пределах одного календарного месяца. "
                                         "операция отменяется - укажите другой период"),
                          ui::MessageKind::Warning);
        return;
    }
    const QString question =
        QStringLiteral("Выгружаем финансовую информацию (опл.и пост.платежи , данные по счетам , данные бюджета) "
                       "за период ") +
        text::formatDate(dt1->date()) + QStringLiteral(" по ") + text::formatDate(dt2->date()) +
        QStringLiteral(". Вы уверены?");
    if (!dialogs().confirm(question))
        return;
    lines(planning::exportAccounts(ws.state.db_path, ws.state.tmp_dir, ws.state.kpp_code).lines);
}

void Tw_felk::cb1Change()
{
    const QString item = cb1->currentText();
    // The code is the part before the first slash: "0312/Name" gives "0312". Without a slash the
    // whole text is taken, so the -1 of indexOf never reaches left().
    e1->setText(item.left(item.indexOf(u'/') < 0 ? item.size() : item.indexOf(u'/')));
}

void Tw_felk::Button4Click()
{
    const QString code = e1->text().trimmed();
    if (code.isEmpty()) {
        dialogs().message(QStringLiteral("Укажите код ЦФО"), ui::MessageKind::Warning);
        return;
    }
    // The mask uses the third and fourth characters of the code: "0312" gives "z12*.arj". A code
    // of two characters or fewer gives "z*.arj".
    const QString mask = u'z' + code.mid(2, 2) + QStringLiteral("*.arj");
    const std::optional<QString> chosen = dialogs().openFile(
        QStringLiteral("Файл заявок"), mask + QStringLiteral(" (") + mask + u')', ws.state.inout_dir);
    if (!chosen)
        return;
    const QString fileName = QFileInfo(*chosen).fileName();
    if (const QString refusal = planning::archiveNameRefusal(fileName); !refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    const QString shortName = fileName.mid(1);
    // Characters are taken by position: "z12a0425.arj" loses its first letter and becomes
    // "12a0425.arj", so the text reads "ЦФО 0312 за 25.04". The character after the branch digits
    // is passed over.
    const QString about = QStringLiteral("ЦФО 03") + shortName.mid(0, 2) + QStringLiteral(" за ") +
                          shortName.mid(5, 2) + u'.' + shortName.mid(3, 2);
    if (!dialogs().confirm(QStringLiteral("Загружаем заявки ") + about + u'?'))
        return;
    m1->clear();
    // The table is named after the chosen code, not after the archive. Button6Click builds the
    // name from e1 again, so e1 must still hold this code then.
    const QString table = planning::exchangeTableName(code);
    if (!planning::unpackArchive(ws.state.db_path, *chosen, ws.state.tmp_dir, table)) {
        dialogs().message(kArchiverFailed, ui::MessageKind::Error);
        line(kArchiverFailed + QStringLiteral("-файл для загрузки не сформирован"));
        saveLog(QStringLiteral("err_z") + ws.state.kpp_code + u'_');
        return;
    }
    line(QStringLiteral("Файл заявок ") + about + QStringLiteral(" предварительно обработан "));
    line(QStringLiteral("Теперь выполните команду ПОЛУЧИТЬ ЗАЯВКИ"));
    setTaking(true);
}

void Tw_felk::Button6Click()
{
    const QString db = ws.state.db_path;
    const QString tmp = ws.state.tmp_dir;
    const QString table = planning::exchangeTableName(e1->text().trimmed());
    const QString importFailed = QStringLiteral("err_z") + ws.state.kpp_code + u'_';
    // A faulty table ends the taking state, so the user has to load an archive again before
    // Button6 works.
    if (const QString fault = planning::receivedTableFault(db, tmp, table); !fault.isEmpty()) {
        dialogs().message(fault, ui::MessageKind::Error);
        line(fault);
        saveLog(importFailed);
        setTaking(false);
        return;
    }
    // skip lists the requests that were taken before. Answering yes empties it, so they are taken
    // a second time; answering no passes the list on to takeRequests.
    QStringList skip = planning::requestsAlreadyTaken(db, tmp, table);
    if (!skip.isEmpty() &&
        dialogs().confirm(QStringLiteral("Заявки уже загружены ранее: ") + skip.join(QStringLiteral(", ")) +
                          QStringLiteral(". Загрузить их еще раз?")))
        skip.clear();
    try {
        const planning::ExchangeRun run = planning::takeRequests(db, tmp, table, skip);
        lines(run.lines);
        line(QStringLiteral("Итого загружено в модуль ПРИЕМ ЗАЯВОК %1 заявок ЦФО").arg(run.count) + ws.state.kpp_code);
    } catch (const dbf::Error& e) {
        // The log is saved before the error goes on. setTaking(false) is not reached, so Button6
        // stays enabled and the same table can be tried again.
        line(e.message());
        saveLog(importFailed);
        throw;
    }
    saveLog(u'z' + ws.state.kpp_code + u'_');
    setTaking(false);
}
