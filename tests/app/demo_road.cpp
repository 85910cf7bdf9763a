// The steps of the money's road through the workstation over a fresh demo folder, each as the user takes it.
#include "demo_road.h"

#include "app/create_windows.h"
#include "budget/twnd_bud.h"
#include "budget_reports/tw_bqel.h"
#include "orders/twnd_rpp.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/report/pdf_tools.h"
#include "platform/report/render.h"
#include "platform/text/numbers.h"
#include "requests/twnd_ost.h"
#include "requests/twnd_z.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/twnd_k.h"
#include "shell/twnd_spr.h"
#include "statements/twnd_kv.h"
#include "statements/twnd_pos.h"
#include "statements/twnd_vn.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace demoroad {

namespace {

// Strips the padding blanks a dbf text field may carry, so that select() compares bare values and
// completeOrder() returns one.
QString trimmed(const QVariant& v)
{
    return v.toString().trimmed();
}

// Types into a bound field as the user does, and leaves it.
void type(QLineEdit* edit, const QString& text)
{
    // A failed ASSERT leaves only this helper; the calling step goes on with the field untouched.
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting the old content first makes the typed text replace it instead of being inserted
    // into it.
    edit->selectAll();
    testsupport::typeText(edit, text);
    // QLineEdit emits this on Enter or on losing the focus; emitting it here ends the edit without
    // moving to another widget.
    emit edit->editingFinished();
}

} // namespace

Road::Road()
{
    // The order matters: makeDemo() sets the folder, the clock and the current directory that
    // logIn() builds the workstation over. Both are void methods because ASSERT cannot stand in a
    // constructor, and a failed one leaves its own method, not the constructor.
    makeDemo();
    logIn();
}

Road::~Road()
{
    // Windows a test may have left open are hidden while the workstation still owns them; a
    // pointer that is null is skipped.
    for (ui::Window* w : {static_cast<ui::Window*>(ws_->wnd_z), static_cast<ui::Window*>(ws_->wnd_rpp),
                          static_cast<ui::Window*>(ws_->wnd_vn), static_cast<ui::Window*>(ws_->wnd_bud)})
        if (w)
            w->hide();
    for (const char* name : {"wnd_kv", "wnd_pos"})
        if (ui::Window* w = ws_->window(QString::fromLatin1(name)))
            w->hide();
    // Destroyed by hand, not with the other members, so that the windows go while the demo folder
    // is still the current directory and the clock and the dialogs still exist.
    ws_.reset();
    // Must come before home_ is destroyed after this body: the process leaves the temporary folder
    // and the next test starts where this one did.
    QDir::setCurrent(previousCurrent_);
}

// The program as scripts/demo runs it; a run that straddles midnight is made again, so that the folder and the
// workstation share one day.
void Road::makeDemo()
{
    // The day is taken before the run and compared after it. A run begun on the 14th at 23:59:59
    // and ended on the 15th fails the comparison, so the folder is removed and made again with the
    // 15th as its day.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QDir(home_.file(QStringLiteral("demo"))).removeRecursively();
        const QDate before = QDate::currentDate();
        QProcess newdb;
        // The folder is passed to the program as the relative name "demo", so this is what places
        // it inside the temporary home.
        newdb.setWorkingDirectory(home_.path());
        newdb.start(QStringLiteral(ZELTO_NEWDB), {QStringLiteral("--demo"), QStringLiteral("demo")});
        // -1 waits without a time limit; the default limit of QProcess is 30 seconds.
        ASSERT_TRUE(newdb.waitForFinished(-1));
        ASSERT_EQ(newdb.exitCode(), 0) << newdb.readAllStandardError().toStdString();
        // A zero exit code is not enough, standard error must be empty too. The read streamed into
        // the assertion above runs only when that assertion fails, so nothing has been consumed
        // before this one.
        ASSERT_EQ(newdb.readAllStandardError(), QByteArray());
        today_ = before;
        if (QDate::currentDate() == before)
            break;
    }
    clock_.emplace(today_);
    folder_ = home_.file(QStringLiteral("demo"));
    db_ = folder_ + QStringLiteral("/db");
    // The program runs in its working folder: the statement settings name their files relative to it.
    previousCurrent_ = QDir::currentPath();
    // The previous directory has to be saved before this call, since the destructor returns to it.
    QDir::setCurrent(folder_);
}

void Road::logIn()
{
    ws_ = std::make_unique<ui::Workstation>(folder_, dialogs);
    app::createWindows(*ws_);
    ASSERT_FALSE(ws_->quitRequested()) << dialogs.shown().join(u'\n').toStdString();
    // The answer is queued before the main window is shown, because the login has to be over by
    // the time show() returns: the checks right after it read the logged-in user.
    dialogs.expectModal(QStringLiteral("wnd_p"), [](ui::Window& w) {
        auto& login = static_cast<Twnd_p&>(w);
        login.Edit1->setText(QStringLiteral("DEMO"));
        login.Edit2->setText(QStringLiteral("DEMO"));
        login.BitBtn1->click();
    });
    ws_->wnd_main->show();
    ASSERT_FALSE(ws_->quitRequested()) << dialogs.shown().join(u'\n').toStdString();
    ASSERT_EQ(ws_->state.user_login, QStringLiteral("DEMO"));
    // First proves that the login window did come up, then drops the messages so far, so that
    // later steps report only their own.
    dialogs.verifyDone();
    dialogs.clearShown();
}

QPushButton* Road::mainButton(const char* name) const
{
    return ws_->wnd_main->button(QString::fromLatin1(name));
}

// The user first turns to the page holding the button, then clicks it only when it is shown and enabled.
void Road::open(const char* button)
{
    QPushButton* b = mainButton(button);
    ASSERT_NE(b, nullptr) << button;
    QTabWidget* pages = ws_->wnd_main->PageControl1;
    // A widget on a page that is not current reports isVisible() as false, so the page is turned
    // before the checks below. A button outside the pages matches none and leaves the current page
    // as it is.
    for (int page = 0; page < pages->count(); ++page)
        if (pages->widget(page)->isAncestorOf(b))
            pages->setCurrentIndex(page);
    ASSERT_TRUE(b->isVisible()) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
}

void Road::select(ui::DataSource& source, const char* field, const QString& value)
{
    const int f = source.fieldIndex(QString::fromLatin1(field));
    ASSERT_GE(f, 0) << field;
    // The comparison is exact after trimming, and the first matching row wins when several hold
    // the value.
    for (int row = 0; row < source.rowCount(); ++row)
        if (trimmed(source.value(row, f)) == value) {
            source.moveTo(row);
            return;
        }
    // Not fatal: the source stays on its current row and the caller continues, so later failures
    // of the same step may follow from this one.
    ADD_FAILURE() << "no row with " << field << " = " << value.toStdString();
}

// --- requests ---

QString Road::enterAndPrepare(const NewRequest& r)
{
    open("Button2"); // "Ввод заявок"
    Twnd_z& z = *ws_->wnd_z;
    z.BitBtn1->click();
    // The record number identifies the new request until the end of the step, where its number N
    // is read back from the same record.
    const qint64 rec = z.Tabz->recNo();

    z.payeeButton->click(); // "Получатель"
    TWnd_k& payees = *ws_->Wnd_k;
    EXPECT_TRUE(payees.isVisible());
    select(*payees.Tabk, "NMPOL", r.payee);
    // Calls the grid's double-click handler directly; it acts on the row select() has just made
    // current.
    payees.DBGrid1DblClick();

    z.budgetArticleButton->click(); // "Ст.бюдж.": the budget window picks in the central mode
    Twnd_bud& budget = *ws_->wnd_bud;
    EXPECT_TRUE(budget.isVisible());
    select(*budget.shownView(), "TPB", r.article);
    budget.DBGrid1DblClick();

    // "Вал.заявки" and "Вал.оплаты": the currency book picks the request's and the payment's currency and rate.
    for (QPushButton* picker : {z.requestCurrencyButton, z.paymentCurrencyButton}) {
        picker->click();
        Twnd_spr& currencies = *ws_->wnd_spr;
        EXPECT_TRUE(currencies.isVisible());
        select(*currencies.Tabv, "VAL", r.currency);
        currencies.DBGrid1DblClick();
    }

    type(z.findChild<QLineEdit*>(QStringLiteral("editSUMZ")), r.amount);
    type(z.findChild<QLineEdit*>(QStringLiteral("editOSN")), r.basis);
    // Writes the pending edits to the record before the request is prepared.
    z.DataSource1->post();
    z.BitBtn16->click(); // "Оформить"

    // Opened anew, so the state and the number are checked as stored in the table, not as the
    // window shows them.
    dbf::Table docz = dbf::Table::open(db_, QStringLiteral("docz"));
    docz.go(rec);
    EXPECT_EQ(docz.field("KVIT").asString(), QStringLiteral("А")) << dialogs.shown().join(u'\n').toStdString();
    return docz.field("N").asString().trimmed();
}

void Road::accept(const QString& n)
{
    open("Button8"); // "Прием заявок"
    Twnd_z& z = *ws_->wnd_z;
    select(*z.DataSource1, "N", n);
    z.BitBtn5->click(); // "Принять"
}

void Road::pay(const QString& n, const QString& refusal)
{
    open("Button3"); // "Заявки к оплате"
    Twnd_z& z = *ws_->wnd_z;
    select(*z.DataSource1, "N", n);
    // Leaves only this payment's messages for the failure text below.
    dialogs.clearShown();
    // The dialog presets the payment rate "1" for a rouble request whose rate came from the currency book as "1,0000":
    // the clerk pays as preset.
    dialogs.expectModal(QStringLiteral("wnd_ost"), [](ui::Window& w) {
        static_cast<Twnd_ost&>(w).Button1->click(); // "OK"
    });
    // The error is queued after the dialog, in the order they come, and both before the click,
    // which runs them.
    if (!refusal.isEmpty())
        dialogs.expectError(refusal);
    z.BitBtn11->click(); // "Оплата"
    EXPECT_FALSE(ws_->wnd_ost->isVisible()) << dialogs.shown().join(u'\n').toStdString();
}

// --- rouble orders ---

QString Road::completeOrder(const QString& n)
{
    open("Button4"); // "Рублевые п.п"
    Twnd_rpp& rpp = *ws_->wnd_rpp;
    // The order is found by the request's number N; its own number NP is read only after the
    // buttons below have filled it in.
    select(*rpp.Tabp, "N", n);
    rpp.Button7->click();  // "По умолчанию": the payer from the default account
    rpp.Button16->click(); // "Без НДС"
    rpp.Button2->click();  // "Сумма пр."
    return trimmed(rpp.Tabp->value(QStringLiteral("NP")));
}

QString Road::print(const QString& n)
{
    // Unlike completeOrder(), this step and send() do not open the module: they work in the window
    // completeOrder() left open.
    Twnd_rpp& rpp = *ws_->wnd_rpp;
    select(*rpp.Tabp, "N", n);
    rpp.BitBtn6->click(); // "Пометить для печати"
    dialogs.clearPreviews();
    rpp.BitBtn7->click(); // "Печать"
    // Exactly one preview is required; returning here also keeps lastPreview() from being
    // dereferenced when there is none.
    if (dialogs.previews().size() != 1) {
        ADD_FAILURE() << "no printed form: " << dialogs.shown().join(u'\n').toStdString();
        return {};
    }
    const QString pdf = home_.file(QStringLiteral("order.pdf"));
    report::writePdf(*dialogs.lastPreview(), pdf);
    // Pages are joined by a form feed, so a caller can search the whole form as one string.
    return reporttest::pdfPages(pdf).join(u'\f');
}

void Road::send(const QString& n)
{
    Twnd_rpp& rpp = *ws_->wnd_rpp;
    rpp.rg1->setItemIndex(0); // "все": the order printed stays listed
    select(*rpp.Tabp, "N", n);
    dialogs.expectAsk(QStringLiteral("Отправляем документ в систему Клиент-Банк ?"), ui::Answer::Yes);
    rpp.BitBtn5->click(); // "Отправить (Выгрузить в Кл-Банк)"
}

// --- statements ---

void Road::loadAndPost(const QString& acc, std::optional<std::pair<double, double>> typedBalances)
{
    open("Button7"); // "Прием выписок"
    Twnd_vn& vn = *ws_->wnd_vn;
    select(*vn.DataSource1, "ACC", acc);
    vn.BitBtn4->click(); // "Загр.вып.из файла"
    // Typed between loading and processing: the pair's first value, the incoming balance, goes to
    // DBEdit15 and its second, the outgoing one, to DBEdit16.
    if (typedBalances) {
        type(vn.DBEdit15, text::formatNumber(typedBalances->first, u"0.00"));
        type(vn.DBEdit16, text::formatNumber(typedBalances->second, u"0.00"));
    }
    vn.BitBtn7->click(); // "Обработать"
}

QString Road::reconcile()
{
    open("Button9"); // "Квитовка"
    auto& kv = static_cast<Twnd_kv&>(*ws_->window(u"wnd_kv"));
    kv.Button2->click(); // "Автоквитовка"
    return dialogs.lastShown();
}

QString Road::archive()
{
    // Works in the window reconcile() opened, so reconcile() has to come first.
    auto& kv = static_cast<Twnd_kv&>(*ws_->window(u"wnd_kv"));
    kv.BitBtn4->click(); // "В архив"
    return dialogs.lastShown();
}

// --- budget ---

Booked Road::booked(const QString& article, const QString& table) const
{
    // An empty table name means the expense budget of the demo's quarter. Only rows with t = 0
    // count as leaves, and the first leaf of the article is taken whatever its ZFO.
    dbf::Table t = dbf::Table::open(db_, table.isEmpty() ? tables::expenseBudgetName(today_) : table);
    for (t.first(); !t.eof(); t.next())
        if (t.field("t").asInt() == 0 && t.field("TPB").asString().trimmed() == article)
            return {t.field("S1T").asDouble(), t.field("S2TR").asDouble()};
    ADD_FAILURE() << "no leaf " << article.toStdString();
    return {};
}

std::vector<Road::Calculated> Road::calculateBudget(bool receipts)
{
    open(receipts ? "Button19" : "Button17"); // "Дох.бюджет" / "Бюджет"
    Twnd_bud& bud = *ws_->wnd_bud;
    const QString table = receipts ? tables::receiptBudgetName(today_) : tables::expenseBudgetName(today_);
    std::map<std::pair<QString, QString>, Booked> stored;
    {
        // Read before the calculation is started, and closed at the end of this block, so the
        // booked sums are those from before the window's work.
        dbf::Table t = dbf::Table::open(db_, table);
        for (t.first(); !t.eof(); t.next())
            if (t.field("t").asInt() == 0)
                stored[{t.field("TPB").asString().trimmed(), t.field("ZFO").asString().trimmed()}] = {
                    t.field("S1T").asDouble(), t.field("S2TR").asDouble()};
    }
    // The first month of the quarter: for May, quarter 2, it is 3 * (2 - 1) + 1 = 4, so the start
    // is 1 April.
    const QDate start(today_.year(), 3 * (tables::quarterOfMonth(today_.month()) - 1) + 1, 1);
    bud.dts1->setDate(start.addDays(1)); // "Бюджет" moves the start one day back first
    bud.dtp1->setDate(today_);
    // The question must name the start after the window has moved it: with 2 April set above, it
    // shows 01.04.
    dialogs.expectAsk(
        QStringLiteral("ФОРМИРУЕМ  БЮДЖЕТ ПО ДАННЫМ АРХИВА ЗА  за период  . Выбор заявок c %1 по - %2 "
                       ".ВЫ УВЕРЕНЫ? Все данные записываются в текущую часть бюджета")
            .arg(start.toString(QStringLiteral("dd.MM.yyyy")), today_.toString(QStringLiteral("dd.MM.yyyy"))),
        ui::Answer::Yes);
    bud.Button22->click(); // "Бюджет"
    std::vector<Calculated> rows;
    dbf::Table t = dbf::Table::open(db_, QStringLiteral("bartmp"));
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("t").asInt() != 0)
            continue;
        Calculated c{t.field("TPB").asString().trimmed(),
                     t.field("ZFO").asString().trimmed(),
                     {},
                     {t.field("S1T").asDouble(), t.field("S2TR").asDouble()}};
        // A calculated leaf that the quarter table lacks gets zero sums here, so it shows up as a
        // difference unless its calculation is zero too.
        c.booked = stored[{c.article, c.zfo}];
        rows.push_back(c);
    }
    bud.hide();
    return rows;
}

std::map<QString, double> Road::executionReport()
{
    QStringList shown;
    // Year and quarter written together: May 2024 gives "20242".
    const QString period = QString::number(today_.year()) + QString::number(tables::quarterOfMonth(today_.month()));
    dialogs.expectModal(QStringLiteral("w_bqel"), [&](ui::Window& w) {
        auto& report = static_cast<Tw_bqel&>(w);
        // Takes the place of showing the workbook and collects its path; the check after the
        // dialog expects exactly one.
        report.showWorkbook = [&](const QString& path) { shown << path; };
        report.cb10->setCurrentIndex(0); // "расходов"
        report.edit2->setEditText(period);
        report.dt1->setDate(QDate(today_.year(), 3 * (tables::quarterOfMonth(today_.month()) - 1) + 1, 1));
        report.dt2->setDate(today_);
        report.Button2->click(); // "Сформировать"
        report.DataSource1->close();
        report.close();
    });
    // The modal handler runs inside this call, while the locals it captures by reference are still
    // alive.
    open("Button42"); // "Исполнение БДДС"
    EXPECT_EQ(shown.size(), 1) << dialogs.shown().join(u'\n').toStdString();
    std::map<QString, double> paid;
    // The work table lies in the local folder, not in db_. Without it the result is an empty map,
    // which the caller sees as an unpaid article.
    if (!dbf::Table::exists(files::localDbFolder(), QStringLiteral("zbqel")))
        return paid;
    dbf::Table t = dbf::Table::open(files::localDbFolder(), QStringLiteral("zbqel"));
    for (t.first(); !t.eof(); t.next())
        paid[t.field("nbal").asString().trimmed()] += t.field("S2DR").asDouble();
    return paid;
}

// --- receipts ---

QString Road::takeReceiptsIn()
{
    open("Button18"); // "Поступления"
    auto& pos = static_cast<Twnd_pos&>(*ws_->window(u"wnd_pos"));
    pos.Button2->click(); // "Новые"
    return dialogs.lastShown();
}

void Road::classifyReceipt(const QString& np, const QString& article)
{
    // Needs the window takeReceiptsIn() opened; the receipt has to be current before the budget
    // window is called, since the pick goes to it.
    auto& pos = static_cast<Twnd_pos&>(*ws_->window(u"wnd_pos"));
    select(*pos.Tabpos, "NP", np);
    pos.Button3->click(); // "Статья бюджета"
    Twnd_bud& budget = *ws_->wnd_bud;
    EXPECT_TRUE(budget.isVisible()) << dialogs.shown().join(u'\n').toStdString();
    select(*budget.shownView(), "TPB", article);
    budget.DBGrid1DblClick();
}

QString Road::archiveReceipts()
{
    auto& pos = static_cast<Twnd_pos&>(*ws_->window(u"wnd_pos"));
    pos.Button10->click(); // "В АРХИВ"
    return dialogs.lastShown();
}

// --- what the clerk reads ---

QStringList Road::column(const QString& table, const char* field, const char* key, const QString& value) const
{
    QStringList out;
    dbf::Table t = dbf::Table::open(db_, table);
    // A null key takes the rows unfiltered, in table order; settings are read this way as the
    // first value. No match gives an empty list, not a failure, so tests can check that a row is
    // gone.
    for (t.first(); !t.eof(); t.next())
        if (!key || t.field(key).asString().trimmed() == value)
            out << t.field(field).asString().trimmed();
    return out;
}

double Road::number(const QString& table, const char* field, const char* key, const QString& value) const
{
    dbf::Table t = dbf::Table::open(db_, table);
    for (t.first(); !t.eof(); t.next())
        if (t.field(key).asString().trimmed() == value)
            return t.field(field).asDouble();
    // Here a missing row does fail the test, because the 0 returned could pass for a real amount.
    ADD_FAILURE() << "no row of " << table.toStdString() << " with " << key << " = " << value.toStdString();
    return 0;
}

} // namespace demoroad
