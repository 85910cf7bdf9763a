// The contracts window: new contracts and copies with their journal rows, moves
// through the state dialog and the batch archive, the search over every
// register, the filter, the archive check and the pick into a request.
#include "contracts/archive_check.h"
#include "contracts/contract_dialogs.h"
#include "contracts/tw_kd.h"
#include "contracts/twnd_dgv.h"
#include "stand_in_collection.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A request window as far as the pick needs it: the request table docz in a
// data source named DataSource1.
class RequestStandIn : public ui::Window {
public:
    // The source is a child of the window and gets the object name under which the pick is to find
    // it; it stays empty until open().
    explicit RequestStandIn(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_z"))
    {
        source = new ui::DataSource(this);
        source->setObjectName(QStringLiteral("DataSource1"));
    }
    // The cursor inside the source refers to *table, and the table field goes before the base
    // class deletes the source, so the source is closed here first.
    ~RequestStandIn() override { source->close(); }
    void open(const QString& db)
    {
        // The table has to stay alive as long as the source uses its cursor. Calling open() again
        // would replace the table under the old cursor, so close the source before that.
        table = std::make_unique<dbf::Table>(dbf::Table::open(db, QStringLiteral("docz")));
        source->open(std::make_unique<ui::TableCursor>(*table));
    }
    ui::DataSource* source;
    std::unique_ptr<dbf::Table> table;
};

// Rows a test adds before show() are what the window opens with; afterwards results are checked
// both on screen through codes() and on disk through count() and journal().
struct ContractsWindow : ::testing::Test {
    testsupport::TempHome home;
    const QString db = home.file(QStringLiteral("db"));
    text::ScopedClock clock{QDate(2024, 3, 20)};
    testsupport::TestDialogs dialogs;
    ui::Workstation ws{home.path(), dialogs};
    StandInCollection collection;
    Twnd_dgv* w = nullptr;

    ContractsWindow()
    {
        QDir().mkpath(db);
        // The names are built from parts: a leading e for the stages, a digit for register 1 and
        // none for register 0, a closing a for the archive. So edgvr1a holds the stages of
        // register 1's archived contracts.
        for (const char* t : {"dgvr", "dgvra", "edgvr", "edgvra", "dgvr1", "dgvr1a", "edgvr1", "edgvr1a"})
            tables::createTable(db, QString::fromLatin1(t), tables::contractRecord);
        tables::createTable(db, QStringLiteral("aclog"), tables::contractJournal);
        tables::createTable(db, QStringLiteral("acrst"), tables::contractRegisters);
        tables::createTable(db, QStringLiteral("acnum"), tables::contractCodes);
        tables::createTable(db, QStringLiteral("VAL"), tables::currencies);
        tables::createTable(db, QStringLiteral("docz"), tables::paydocRecord);
        // F1 supplies the registration number: the first contract created in register 0 with the
        // question answered Yes gets RNUM 7.
        add("acrst", {{"NM", 0}, {"NAME", "Основной"}, {"F1", "7"}});
        add("acrst", {{"NM", 1}, {"NAME", "Инвестиции"}, {"F1", "1"}});
        add("acnum", {{"NUM", 100}});
        // Stored with USD first and in small letters; the window is expected to list RUB before
        // USD and in capitals.
        add("VAL", {{"VAL", "usd"}, {"ID", 1}});
        add("VAL", {{"VAL", "RUB"}, {"ID", 0}});
        ws.state.db_path = db;
        // The working tables dgvrtmp and tmpdg land here, inside the temporary folder.
        ws.state.local_db_dir = home.file(QStringLiteral("qel/db"));
        ws.state.user_fio = QStringLiteral("Петров");
        w = &ws.create(ws.wnd_dgv);
        w->setPeriodCollection(&collection);
    }
    ~ContractsWindow() override { w->hide(); }

    // Returns the number of the new record, which stays usable after the table is closed;
    // MovesThroughTheStateDialog removes its row by it.
    qint64 add(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        t.append();
        for (const auto& [field, value] : values)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
        return t.recNo();
    }
    int count(const char* table) const { return int(dbf::Table::open(db, QString::fromLatin1(table)).recordCount()); }
    // Reads the grid, so the register, the archive switch, the filter and the order of the rows
    // all have their effect on the list.
    QStringList codes() const
    {
        QStringList list;
        for (int row = 0; row < w->Tdg->rowCount(); ++row)
            list << w->Tdg->value(row, w->Tdg->fieldIndex(QStringLiteral("COD"))).toString();
        return list;
    }
    // One entry per journal row in stored order, as RG/NUM/OZ: register, contract code and state.
    // "0/100/-1" is contract 100 newly created in register 0, "1/5/a" contract 5 put into the
    // archive of register 1.
    QString journal() const
    {
        QStringList rows;
        dbf::Table j = dbf::Table::open(db, QStringLiteral("aclog"));
        for (j.first(); !j.eof(); j.next())
            rows << j.field("RG").asString() + u'/' + j.field("NUM").asString() + u'/' + j.field("OZ").asString();
        return rows.join(u' ');
    }
};

TEST_F(ContractsWindow, ShowsTheUsersRegisterAndTheCurrencies)
{
    // The name equals user_fio, which makes the window open on this register instead of the first.
    // The fixture has no tables for number 2, so they must exist before show().
    add("acrst", {{"NM", 2}, {"NAME", "Петров"}});
    tables::createTable(db, QStringLiteral("dgvr2"), tables::contractRecord);
    tables::createTable(db, QStringLiteral("edgvr2"), tables::contractRecord);
    add("dgvr2", {{"COD", 3}, {"VAL", "1"}});
    w->show();
    EXPECT_EQ(w->cr1->currentText(), "Петров");
    EXPECT_EQ(w->headTable(), "dgvr2");
    EXPECT_EQ(w->currencyCodes(), (QStringList{"RUB", "USD"}));
    EXPECT_EQ(w->cb1->currentText(), "USD");
    EXPECT_TRUE(w->Button29->isVisibleTo(w)); // a currency contract
    EXPECT_EQ(w->Label1->text(), "Итого ТЕКУЩ 1 шт.");
}

TEST_F(ContractsWindow, NewAndCopyWithTheirJournalRows)
{
    w->show();
    dialogs.expectAsk("Присваиваем договору след.рег.номер?", ui::Answer::Yes);
    w->Button2->click();
    EXPECT_EQ(codes(), QStringList{"100"});
    EXPECT_EQ(w->Tdg->value(QStringLiteral("RNUM")).toInt(), 7);
    EXPECT_EQ(journal(), "0/100/-1");

    w->Button3->click(); // a stage
    EXPECT_EQ(w->qet->rowCount(), 1);

    // The journal held by another copy: nothing is created, the message says so.
    {
        // Exclusive use keeps the window from writing its journal row. The table is let go at the
        // end of the block, before the copy is tried again.
        dbf::Table held = dbf::Table::open(db, QStringLiteral("aclog"), dbf::OpenMode::Exclusive);
        dialogs.expectAsk("Создать копию карточки договора ?", ui::Answer::Yes);
        dialogs.expectAsk("Присваиваем договору след.рег.номер?", ui::Answer::No);
        dialogs.expectAsk("Копируем этапы договора?", ui::Answer::Yes);
        w->Button31->click();
        EXPECT_EQ(dialogs.lastShown(), "Ошибка - договор не зарегистрирован в "
                                       "журнале и не создан. Повторите операцию");
    }
    EXPECT_EQ(codes(), QStringList{"100"});
    // Still the original's stage alone, so the failed copy left no stage without a contract.
    EXPECT_EQ(count("edgvr"), 1);

    dialogs.expectAsk("Создать копию карточки договора ?", ui::Answer::Yes);
    dialogs.expectAsk("Присваиваем договору след.рег.номер?", ui::Answer::No);
    dialogs.expectAsk("Копируем этапы договора?", ui::Answer::Yes);
    w->Button31->click();
    EXPECT_EQ(dialogs.lastShown(), "Регистрационный номер договора не изменен");
    // The copy gets 101: the failed attempt has used up no code.
    EXPECT_EQ(codes(), (QStringList{"100", "101"}));
    EXPECT_EQ(w->Tdg->value(QStringLiteral("COD")).toInt(), 101);
    EXPECT_EQ(w->qet->rowCount(), 1);
    EXPECT_EQ(journal(), "0/100/-1 0/101/-1");
}

TEST_F(ContractsWindow, MovesThroughTheStateDialog)
{
    add("dgvr", {{"COD", 5}, {"SPOD", 10.0}, {"SOPL", 10.0}, {"OZ", true}});
    w->show();
    // To the other register.
    dialogs.expectModal("w_mstg", [](ui::Window& d) {
        auto& s = static_cast<Tw_mstg&>(d);
        s.rg1->setItemIndex(1);
        // Refused for want of a register, yet the dialog has to stay open, because the second
        // click in the same handler is the one that moves the contract.
        s.Button1->click(); // no register chosen
        s.cb1->setCurrentIndex(1);
        s.Button1->click();
    });
    w->Button17->click();
    EXPECT_EQ(dialogs.shown().first(), "Не указаны параметры. Операция отменяется");
    EXPECT_EQ(count("dgvr1"), 1);
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(journal(), "1/5/0");

    // In register 1: into its archive with a reason, then back, and back again
    // refused.
    w->cr1->setCurrentIndex(1);
    w->getbd();
    dialogs.expectModal("w_mstg", [](ui::Window& d) {
        auto& s = static_cast<Tw_mstg&>(d);
        s.rg1->setItemIndex(0);
        testsupport::typeText(s.DBEdit1, QStringLiteral("исполнен"));
        s.Button1->click();
    });
    w->Button17->click();
    EXPECT_EQ(count("dgvr1a"), 1);
    EXPECT_EQ(journal(), "1/5/0 1/5/a");

    // Switches the window to the archive, where Button17 restores a contract instead of moving it.
    w->Button16->click();
    EXPECT_EQ(w->Label1->text(), "Итого АРХИВ 1 шт.");
    // A contract with the same code in the register blocks the restore. Its record number is kept,
    // so that exactly this row can be removed later.
    const qint64 sameCode = add("dgvr1", {{"COD", 5}});
    dialogs.expectAsk("Восстанавливаем договор из архива ?", ui::Answer::Yes);
    w->Button17->click();
    EXPECT_EQ(dialogs.lastShown(), "Ошибка - такой договор уже есть . Операция отменяется");
    EXPECT_EQ(count("dgvr1a"), 1);
    // The reasons for closing of the contracts a table holds.
    const auto reasons = [this](const char* table) {
        QStringList out;
        // The scan passes over removed records: the row deleted below no longer appears in the
        // last check.
        dbf::Scan scan(db, QString::fromLatin1(table));
        const int r4 = scan.fieldIndex(u"R4");
        scan.forEach([&](const dbf::RecordView& r) { out << r.string(r4).trimmed(); });
        return out;
    };
    // The refused restore leaves the archived contract with its reason.
    EXPECT_EQ(reasons("dgvr1a"), QStringList{"исполнен"});

    // Restored once the register no longer holds the code: back without it.
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("dgvr1"));
        t.go(sameCode);
        t.remove();
    }
    dialogs.expectAsk("Восстанавливаем договор из архива ?", ui::Answer::Yes);
    w->Button17->click();
    EXPECT_EQ(reasons("dgvr1a"), QStringList{});
    // One contract with an empty reason; an empty list, as for the archive above, would mean no
    // contract at all.
    EXPECT_EQ(reasons("dgvr1"), QStringList{""});
}

TEST_F(ContractsWindow, BatchArchive)
{
    add("dgvr", {{"COD", 1}, {"SPOD", 5.0}, {"SOPL", 5.0}, {"R4", "исполнен"}});
    add("dgvr", {{"COD", 2}, {"SPOD", 5.0}, {"SOPL", 5.0}, {"R4", "исполнен"}});
    // SPOD 6 and SOPL 5 differ, so this contract stays although it has a reason like the two
    // others, whose sums agree.
    add("dgvr", {{"COD", 3}, {"SPOD", 6.0}, {"SOPL", 5.0}, {"R4", "исполнен"}});
    w->show();
    w->Button10->click();
    EXPECT_EQ(dialogs.lastShown(), "Перенесено договоров в архив - 2 шт.");
    EXPECT_EQ(codes(), QStringList{"3"});
}

TEST_F(ContractsWindow, SearchAndFilter)
{
    // The quote and the percent sign have to be matched as plain characters, also in the search
    // over every register.
    add("dgvr", {{"COD", 1}, {"NDOG", "5'%"}, {"R1", "7701"}});
    add("dgvr", {{"COD", 2}, {"NDOG", "5'%"}, {"R1", "7702"}});
    add("dgvr", {{"COD", 3}, {"NDOG", "55"}, {"R1", "7801"}});
    add("dgvr1a", {{"COD", 4}, {"NDOG", "5'%"}});
    w->show();
    w->rg1->setItemIndex(2); // "№ дог"
    w->Edit1->setText(QStringLiteral("5'%"));
    // Setting the text has already placed the window on the first match. Each click on Button1
    // then goes to the next: 2, and after it none, as 55 doesn't match.
    EXPECT_EQ(w->Tdg->value(QStringLiteral("COD")).toInt(), 1);
    w->Button1->click();
    EXPECT_EQ(w->Tdg->value(QStringLiteral("COD")).toInt(), 2);
    w->Button1->click();
    EXPECT_EQ(dialogs.lastShown(), "Не найдено");

    // Over every register: the archived one is picked and shown.
    w->cb2->setChecked(true);
    dialogs.expectModal("wnd_fdog", [](ui::Window& d) {
        auto& f = static_cast<Twnd_fdog&>(d);
        // The matches are contracts 1, 2 and 4. A failed ASSERT leaves this handler, so index 2
        // isn't read from a shorter list.
        ASSERT_EQ(f.found().size(), 3);
        EXPECT_EQ(f.found()[2].state, "в архиве");
        f.choose(2);
    });
    w->Button1->click();
    EXPECT_EQ(w->headTable(), "dgvr1a");
    EXPECT_EQ(w->Tdg->value(QStringLiteral("COD")).toInt(), 4);
    EXPECT_TRUE(dbf::Table::exists(ws.state.local_db_dir, QStringLiteral("dgvrtmp")));

    // The filter by a taxpayer number's prefix, then off again.
    w->cr1->setCurrentIndex(0);
    // Leaves the archive that the pick from the search had opened, so the filter runs on register
    // 0's current contracts.
    w->Button16->click();
    w->rg1->setItemIndex(1);
    w->Edit1->setText(QStringLiteral("77"));
    w->Button4->click();
    // 7701 and 7702 begin with 77, 7801 doesn't.
    EXPECT_EQ(codes(), (QStringList{"1", "2"}));
    w->Button4->click();
    EXPECT_EQ(codes().size(), 3);
    w->rg1->setItemIndex(0);
    w->Button4->click();
    EXPECT_EQ(dialogs.lastShown(), "Фильтр для кода договора не применяется.Операция отменяется");
    w->rg1->setItemIndex(4);
    // Well formed, but February 2024 has 29 days, so no such date exists.
    w->Edit1->setText(QStringLiteral("31.02.2024"));
    w->Button4->click();
    EXPECT_EQ(dialogs.lastShown(), "Дата для фильтра указана неверно");
}

TEST_F(ContractsWindow, PickIntoTheRequest)
{
    RequestStandIn* request = nullptr;
    ws.create(request);
    // RUB agrees with the contract's VAL 0, the ID of RUB; a request in another currency is
    // refused.
    add("docz", {{"N", "12"}, {"VALZ", "RUB"}, {"ZR1", "1"}});
    request->open(db);
    add("dgvr", {{"COD", 5},
                 {"OZ", true},
                 {"NDOG", "7-КС"},
                 {"DED", QDate(2024, 2, 1)},
                 {"NMPOL", "ООО Ток"},
                 {"R1", "7701"},
                 {"VAL", "0"}});
    ws.state.dgv_for_request = true;
    ws.state.dorn_mode = true;
    w->show();
    ASSERT_TRUE(w->Button11->isVisibleTo(w));
    // The stage is blank in the question because the contract has none; the request then stores
    // EDG as -1.
    dialogs.expectAsk("Выбираем оплату по этому договору ?\r\n Номер договора "
                      "7-КС\r\n Этап  \r\nВЫ УВЕРЕНЫ?",
                      ui::Answer::Yes);
    w->Button11->click();
    EXPECT_FALSE(w->isVisible());
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    docz.first();
    EXPECT_EQ(docz.field("KDG").asInt(), 5);
    EXPECT_EQ(docz.field("EDG").asInt(), -1);
    EXPECT_EQ(docz.field("VDG").asString(), "упрощ.режим");
    EXPECT_EQ(docz.field("INNPOL").asString(), "7701");
    EXPECT_EQ(docz.field("KKDG").asString(), "7-КС 01.02.2024");
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("dgvr")).field("DOP2").asString(), "20.03.2024");

    ws.state.req_mode = 2;
    w->show();
    // No question is queued this time: with this mode the refusal comes before the clerk is asked.
    w->Button11->click();
    EXPECT_EQ(dialogs.lastShown(), "Выбирать договор запрещено (заявка не в статусе НОВАЯ)");
}

// The request as stored decides, once the clerk has agreed: another copy prepared it, or gave it another currency,
// after the contracts window showed it; nothing is written into the request or the contract.
TEST_F(ContractsWindow, PickIntoARequestChangedMeanwhileIsRefused)
{
    RequestStandIn* request = nullptr;
    ws.create(request);
    add("docz", {{"N", "12"}, {"VALZ", "RUB"}, {"ZR1", "1"}});
    request->open(db);
    add("dgvr", {{"COD", 5}, {"OZ", true}, {"NDOG", "7-КС"}, {"VAL", "0"}});
    ws.state.dgv_for_request = true;
    struct Case {
        // The field the other copy changes and its new value; the same pair tells later what the
        // request window must show.
        std::pair<const char*, QVariant> stored;
        const char* refusal;
    };
    const Case cases[] = {
        {{"KVIT", QString::fromUtf16(u"А")}, "Выбирать договор запрещено (заявка не в статусе НОВАЯ)"},
        {{"VALZ", "USD"}, "Валюта заявки не совпадает с валютой договора"},
    };
    for (const Case& c : cases) {
        w->show();
        dialogs.expectAsk("Выбираем оплату по этому договору ?\r\n Номер договора 7-КС\r\n Этап  \r\nВЫ УВЕРЕНЫ?",
                          ui::Answer::Yes);
        // The other copy stores the request; the request window still shows it as it read it.
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        docz.first();
        docz.edit();
        docz.field(c.stored.first).set(c.stored.second);
        docz.post();
        w->Button11->click();
        EXPECT_EQ(dialogs.lastShown(), c.refusal);
        EXPECT_TRUE(w->isVisible());
        docz.refresh();
        EXPECT_TRUE(docz.field("KDG").isBlank());
        EXPECT_TRUE(docz.field("KKDG").asString().isEmpty());
        EXPECT_EQ(dbf::Table::open(db, QStringLiteral("dgvr")).field("DOP2").asString(), "");
        EXPECT_FALSE(request->source->editing());
        // After the refusal the request window shows the value stored by the other copy and no
        // longer the one it had read.
        EXPECT_EQ(request->source->value(QString::fromLatin1(c.stored.first)), docz.field(c.stored.first).value());
        // Puts both fields back, whichever the case had changed, and refreshes the request window,
        // so the next case starts from a new request in RUB.
        docz.edit();
        docz.field("KVIT").setBlank();
        docz.field("VALZ").set(QStringLiteral("RUB"));
        docz.post();
        request->source->refresh();
    }
}

// The pick writes the request and the contract's date of the last pick together: a contract another copy holds takes
// neither, and the notice of the pick is not told.
TEST_F(ContractsWindow, PickIntoARequestWritesBothOrNeither)
{
    RequestStandIn* request = nullptr;
    ws.create(request);
    // INNPOL and NMPOL already equal the contract's R1 and NMPOL, which brings about the notice
    // that the payee's details haven't changed.
    add("docz", {{"N", "12"}, {"VALZ", "RUB"}, {"ZR1", "1"}, {"INNPOL", "7701"}, {"NMPOL", "ООО Ток"}});
    request->open(db);
    add("dgvr", {{"COD", 5}, {"OZ", true}, {"NDOG", "7-КС"}, {"VAL", "0"}, {"R1", "7701"}, {"NMPOL", "ООО Ток"}});
    ws.state.dgv_for_request = true;
    w->show();
    const QString question = "Выбираем оплату по этому договору ?\r\n Номер договора 7-КС\r\n Этап  \r\nВЫ УВЕРЕНЫ?";
    {
        dbf::Table other = dbf::Table::open(db, QStringLiteral("dgvr"));
        other.go(1);
        // edit() locks record 1 until cancel(), as another copy would while its user edits the
        // contract.
        other.edit();
        dialogs.expectAsk(question, ui::Answer::Yes);
        dialogs.expectError(QStringLiteral("Запись заблокирована другим пользователем (таблица dgvr.dbf, запись 1)"));
        // The list is compared as a whole below, so messages from before this click must not be in
        // it.
        dialogs.clearShown();
        w->Button11->click();
        other.cancel();
    }
    EXPECT_EQ(dialogs.shown(),
              (QStringList{question, "Запись заблокирована другим пользователем (таблица dgvr.dbf, запись 1)"}));
    EXPECT_TRUE(w->isVisible());
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    docz.first();
    EXPECT_TRUE(docz.field("KDG").isBlank());
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("dgvr")).field("DOP2").asString(), "");
    EXPECT_FALSE(request->source->editing());

    // Let go, the pick writes both and then tells what it noticed.
    dialogs.expectAsk(question, ui::Answer::Yes);
    dialogs.clearShown();
    w->Button11->click();
    EXPECT_EQ(dialogs.shown(),
              (QStringList{question, "Реквизиты получателя средств не изменились - они были указаны ранее "}));
    docz.refresh();
    EXPECT_EQ(docz.field("KDG").asInt(), 5);
    EXPECT_EQ(dbf::Table::open(db, QStringLiteral("dgvr")).field("DOP2").asString(), "20.03.2024");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ContractsWindow, ArchiveCheckFindings)
{
    // The head says 60 were paid, stage 1 says 50, and the paid documents (KVIT 1) come to 60 for
    // stage 1 and 1 for stage 2. Hence the findings of 60 against 50, 1 against 0 and 61 against
    // 60.
    add("dgvr", {{"COD", 5}, {"NMPOL", "ООО Ток"}, {"SPOD", 100.0}, {"SOPL", 60.0}});
    add("edgvr", {{"COD", 5}, {"ET", 1}, {"NMPOL", "ООО Ток"}, {"SPOD", 100.0}, {"SOPL", 50.0}});
    // VAL 9 marks a start stage. Its payee differs from the contract's, which gives the one
    // mismatch of names in the count; stage 3, without a name, isn't counted.
    add("edgvr", {{"COD", 5}, {"ET", 2}, {"NMPOL", "ООО Свет"}, {"SPOD", 0.0}, {"SOPL", 0.0}, {"VAL", "9"}});
    add("edgvr", {{"COD", 5}, {"ET", 3}, {"SPOD", 7.0}});
    add("dgvr1a", {{"NDOG", "без кода"}});
    collection.rows = {{{"pr", "-"}, {"kdg", 5}, {"edg", 1}, {"KVIT", "1"}, {"sumval", 60.0}},
                       {{"pr", "-"}, {"kdg", 5}, {"edg", 1}, {"KVIT", "0"}, {"sumval", 40.0}},
                       {{"pr", "-"}, {"kdg", 5}, {"edg", 2}, {"KVIT", "1"}, {"sumval", 1.0}}};
    w->show();
    w->Button24->click();
    // The check window is driven from the test itself rather than from an expectModal handler, so
    // it must be hidden again at the end; the fixture hides only w.
    Tw_kd& check = *ws.w_kd;
    check.cb1->setChecked(true);
    check.cb4->setChecked(true);
    check.Button2->click();
    const QString findings = check.Memo1->toPlainText();
    EXPECT_TRUE(findings.contains("текущ Основной Код дог 5 - этап 1 ( Полный ) "
                                  "Опл.по этапу 60,00 По БД 50,00"));
    EXPECT_TRUE(findings.contains("---несоотв.наим. контрагента в дог. и этапе "
                                  "текущ Основной Код дог 5 Этап 2"));
    EXPECT_TRUE(findings.contains("СТАРТОВЫЙ ЭТАП - 2 ( Полный ) Опл.по этапу "
                                  "1,00 По БД 0,00 НЕ 0 СУММА "));
    EXPECT_TRUE(findings.contains("этап 3 ( Полный ) Подг.по этапу 0,00 По БД 7,00"));
    EXPECT_TRUE(findings.contains("dgvr1a/ НЕТ КОДА ДОГОВОРА архив Инвестиции Код дог  ( Полный ) "));
    EXPECT_TRUE(findings.contains("текущ Основной Код дог 5 ( Полный ) Опл.по "
                                  "док 61,00 По БД 60,00 Cтарт.эт 0,00"));
    EXPECT_TRUE(dialogs.lastShown().startsWith("Ошибок с суммами 5\r\nНесоотв.наименований этапов 1\r\n"));
    dbf::Table stages = dbf::Table::open(db, QStringLiteral("edgvr"));
    // Record 3 is stage 3, added without VAL; the check itself has written the 9.
    stages.go(3);
    EXPECT_EQ(stages.field("VAL").asString(),
              "9"); // no documents: now a start stage
    check.hide();
}

TEST_F(ContractsWindow, StatementsAndLists)
{
    tables::createTable(db, QStringLiteral("doc"), tables::paydocRecord);
    add("dgvr", {{"COD", 1}, {"NDOG", "7"}, {"R1", "7701"}, {"RNUM", 2}, {"SPLAN", 100.0}});
    // OZ leaves the stage out of the statement; Action1Execute below turns it round.
    add("edgvr", {{"COD", 1}, {"ET", 1}, {"OZ", true}});
    add("dgvr1", {{"COD", 2}, {"NDOG", "8"}, {"R1", "7701"}, {"RNUM", 1}, {"VAL", "1"}});
    add("dgvr1a", {{"COD", 3}, {"NDOG", "9"}, {"R1", "7801"}, {"RNUM", 3}});
    // The document is dated inside the period asked about, so contract 2 is listed with USD; the
    // contracts without documents show "-".
    add("docz", {{"KDG", 2}, {"VAL", "USD"}, {"D5", QDate(2024, 2, 1)}});
    w->show();

    // The only stage excluded: no statement; taken in again, it is previewed.
    w->Button8->click();
    EXPECT_EQ(dialogs.lastShown(), "Операция отменяется. Вы исключили все этапы договора");
    EXPECT_TRUE(dialogs.previews().empty());
    w->Action1Execute();
    w->Button8->click();
    EXPECT_EQ(dialogs.previews().size(), 1u);
    EXPECT_TRUE(dbf::Table::exists(ws.state.local_db_dir, QStringLiteral("tmpdg")));
    w->Button18->click();
    EXPECT_EQ(dialogs.previews().size(), 2u);

    const QString period = QStringLiteral("Для определения валют оплаты используются документы \nза период с  "
                                          "01.01.2024  по  20.03.2024 ?");
    // Reads the table each list writes anew. Here R1 holds the contract's state and R4 its
    // currencies, while in the registers R1 is the taxpayer number and R4 the reason for closing.
    const auto listed = [&] {
        QStringList rows;
        dbf::Table t = dbf::Table::open(ws.state.local_db_dir, QStringLiteral("dgvrtmp"));
        for (t.first(); !t.eof(); t.next())
            rows << t.field("NDOG").asString().trimmed() + u'/' + t.field("R1").asString().trimmed() + u'/' +
                        t.field("R4").asString().trimmed();
        return rows;
    };
    // The counterparty's contracts over every register.
    dialogs.expectAsk(QStringLiteral("Формируем опись договоров контрагента с ИНН = 7701 ?"), ui::Answer::Yes);
    dialogs.expectAsk(period, ui::Answer::Yes);
    w->Button19->click();
    EXPECT_EQ(dialogs.previews().size(), 3u);
    EXPECT_EQ(listed(), (QStringList{"7/действующий/-", "8/действующий/USD"}));

    // Every register, archived contracts only, by registration number.
    dialogs.expectModal("w_vd", [](ui::Window& d) {
        auto& v = static_cast<Tw_vd&>(d);
        // With cb1 off and cb3 on, only the archived contract is left.
        v.cb1->setChecked(false);
        v.cb3->setChecked(true);
        v.Button1->click();
    });
    dialogs.expectAsk(period, ui::Answer::Yes);
    w->Button20->click();
    EXPECT_EQ(listed(), QStringList{"9/в архиве/-"});

    // The period of the currencies refused: nothing is listed.
    dialogs.expectModal("w_vd", [](ui::Window& d) { static_cast<Tw_vd&>(d).Button1->click(); });
    dialogs.expectAsk(period, ui::Answer::No);
    w->Button20->click();
    EXPECT_EQ(dialogs.lastShown(), "Ошибка подготовки данных или отчет отменен.Операция отменяется");
    // Three previews from before and the archive list; the refused one adds none.
    EXPECT_EQ(dialogs.previews().size(), 4u);
}

} // namespace
