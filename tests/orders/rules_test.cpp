// Rules of rouble orders without a window: the list filter, numbers and amounts in figures, refusals, VAT,
// the turnover message and the KBK lists.
#include "orders/kbk_directory.h"
#include "orders/order_rules.h"

#include "support/gui_support.h"

#include <gtest/gtest.h>

using namespace orders;

// Each test hands fixed inputs to free functions of the order rules or of the KBK directory and
// compares the result with an exact expected value, mostly the full text down to spaces and line
// breaks. Most tests walk a local table of cases in a loop and stream the inputs into the
// assertion, so a failure shows which row broke. Nothing is shared between the tests, so they can
// run singly or in any order. Changing the wording of a message or filter in the rules therefore
// means changing its copy here.
TEST(OrderRules, ListFilterByItemAndOrganisation)
{
    // While orgKindSet is false, org is ignored: the first row passes 1 and gets no nomdoc
    // condition. Once it is set, 0 adds nothing, 1 gives <'2' and 2 gives ='2'. The joining " and
    // " appears only when a list condition follows, so list -1 with org 2 yields the bare
    // "(nomdoc='2')".
    struct Case {
        int list;
        bool orgKindSet;
        int org;
        const char* filter;
    } cases[] = {
        {0, false, 1, "((kvit='S')or(kvit='O'))and(val='RUR')"},
        {1, false, 2, "(kvit='O')and(val='RUR')"},
        {2, false, 0, "((kvit='S')or(kvit='O'))and(val='RUR')and(print='X')"},
        {3, false, 0, "(kvit='S')and(val='RUR')"},
        {-1, false, 0, ""},
        {1, true, 0, "(kvit='O')and(val='RUR')"},
        {1, true, 1, "(nomdoc<'2') and (kvit='O')and(val='RUR')"},
        {3, true, 2, "(nomdoc='2') and (kvit='S')and(val='RUR')"},
        {-1, true, 2, "(nomdoc='2')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orderListFilter(c.list, c.orgKindSet, c.org), QString::fromUtf8(c.filter)) << c.list << c.org;
}

TEST(OrderRules, NumbersAndAmountsInFigures)
{
    // Numbers ending in three zeros are stepped over: 1000 becomes 1001, while 999 stays. The
    // short number below would be empty for them.
    EXPECT_EQ(orderNumberFor(41), 41);
    EXPECT_EQ(orderNumberFor(1000), 1001);
    EXPECT_EQ(orderNumberFor(999), 999);
    EXPECT_EQ(orderNumberFor(10000), 10001);
    // Whole roubles end in "=", otherwise two kopeck digits follow a dash. Kopecks are rounded,
    // not cut: .899 gives 90.
    const std::pair<double, const char*> figures[] = {
        {1500.00, "1500="}, {1500.05, "1500-05"}, {0.50, "0-50"}, {1234567.899, "1234567-90"}};
    for (const auto& [sum, text] : figures)
        EXPECT_EQ(amountInFigures(sum), QString::fromUtf8(text)) << sum;
    // Only the last three digits count, without their leading zeros: "123045" gives "045", then
    // "45", and "2000" leaves nothing.
    const std::pair<const char*, const char*> shortNumbers[] = {
        {"1001", "1"}, {"41", "41"}, {"123045", "45"}, {"7", "7"}, {"2000", ""}};
    for (const auto& [number, shortNumber] : shortNumbers)
        EXPECT_EQ(newnum(QString::fromUtf8(number)), QString::fromUtf8(shortNumber)) << number;
}

TEST(OrderRules, ShortTaxFieldsAreBlanked)
{
    // The values are matched to the members by position, so reordering TaxFields would shift them.
    // Empty and one-character values become a single space, and so does the eight-character KPPP,
    // while the nine-character KPPL is kept.
    TaxFields f{"77010100", "770101001", "0", "ТП", "1", "45", "", "0", "03", "2024", "0", "П"};
    const TaxFields b = blankShortTaxFields(f);
    EXPECT_EQ(b.KPPP, " ");
    EXPECT_EQ(b.KPPL, "770101001");
    EXPECT_EQ(b.P101, " ");
    EXPECT_EQ(b.P106, "ТП");
    EXPECT_EQ(b.KBK, " ");
    EXPECT_EQ(b.OKATO, "45");
    EXPECT_EQ(b.P108, " ");
    EXPECT_EQ(b.P1071, " ");   // a period kind of one character empties the period
    EXPECT_EQ(b.P1072, "");
    EXPECT_EQ(b.P1073, "");
    EXPECT_EQ(b.P109, "0");    // "0" is meant
    EXPECT_EQ(b.P110, " ");
}

TEST(OrderRules, RegisterLockInTextOrder)
{
    // Values compare as text, not as numbers: "45" sorts after "4" and locks, "85" sorts before
    // "9" and locks, but "10" sorts before "4" and stays open.
    for (const char* locked : {"5", "6", "8", "45", "85"})
        EXPECT_TRUE(lockedByRegister(QString::fromLatin1(locked))) << locked;
    for (const char* open : {"", "0", "3", "4", "9", "10"})
        EXPECT_FALSE(lockedByRegister(QString::fromLatin1(open))) << open;
    EXPECT_TRUE(detailsLocked("V", ""));
    EXPECT_FALSE(detailsLocked("", "1"));
}

TEST(OrderRules, DeletionAndBlockingRefusals)
{
    const QString sent = "Невозможно удалить : п.п. отправлено или сформировано из заявки";
    const QString other = "П.П подготовлено другим сотрудником.Вам нельзя его удалить";
    // A kvit of "S" or a filled z refuses even the order's own preparer. An empty r1 counts as
    // somebody else's, and an empty refusal means deletion is allowed.
    struct Case {
        const char *kvit, *z, *r1;
        QString refusal;
    } cases[] = {
        {"S", "", "Петрова", sent}, {"O", "1", "Петрова", sent}, {"O", "", "Иванов", other},
        {"O", "", "", other},       {"O", "", "Петрова", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deleteRefusal(c.kvit, c.z, c.r1, "Петрова"), c.refusal) << c.kvit << c.z << c.r1;
    EXPECT_EQ(blockRefusal("Иванов", "Петрова"), "Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно принадлежит Иванов");
    EXPECT_EQ(blockRefusal("", "Петрова"), "Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно еще не подготовлено никем");
    EXPECT_EQ(blockRefusal("Петрова", "Петрова"), QString());
}

TEST(OrderRules, VatAmountsAndPhrases)
{
    // The tax is taken out of a sum that already includes it, sum * rate / (100 + rate): 100 * 20
    // / 120 = 16.666, rounded to 16,67.
    struct Case {
        double sum;
        int rate;
        const char* amount;
    } cases[] = {{1200, 20, "200,00"}, {1180, 18, "180,00"}, {1100, 10, "100,00"}, {100, 20, "16,67"}};
    for (const Case& c : cases)
        EXPECT_EQ(vatAmountText(c.sum, c.rate), QString::fromUtf8(c.amount)) << c.sum << c.rate;
    EXPECT_EQ(withVatPhrase("Оплата", 18, "180,00"), "Оплата.\r\nВ т.ч. НДС (18%) 180,00 руб.");
    EXPECT_EQ(withNoVatPhrase("Оплата"), "Оплата.\r\nНДС не облагается. ");
    EXPECT_EQ(withoutVatPhrase("Оплата"), "Оплата.\r\n Без НДС.");
}

TEST(OrderRules, TurnoverWithTheBank)
{
    // The counted rows give 100 + 50 = 150 on preparation and 1000 + 2000.5 = 3000.5 sent, 3150.5
    // together. Inside the bank, where both BICs match, there are 100 + 1000 = 1100.
    const QList<TurnoverRow> rows = {
        {"Банк А", "044525225", "044525225", "O", 100},    // on preparation, inside the bank
        {"Банк А", "044525225", "044525999", "O", 50},
        {"Банк А", "044525225", "044525225", "S", 1000},   // sent, inside
        {"Банк А", "044525225", "040000001", "S", 2000.5},
        {"", "044525225", "044525225", "O", 7},            // no payer bank: not included, whatever its BIC
        {"Банк Б", "040000001", "044525225", "O", 9},      // another bank
    };
    EXPECT_EQ(turnoverText(rows, "044525225", "Банк А"),
              QStringLiteral("Обороты по банку без учета дат 044525225\nБанк А\n\nВсего на сумму 3\u00A0150,50\n"
                             "вкл. на оформлении 150,00\n\tв т.ч. внутри банка 100,00\n"
                             "вкл.отправленные    3\u00A0000,50\n\tв т.ч. внутри банка 1\u00A0000,00\n\n"
                             "НЕ ВКЛ. недооформленные 1 шт.\n\nИТОГО ВНУТРИ БАНКА 1\u00A0100,00"));
}

TEST(KbkDirectory, ListsSearchAndControlSum)
{
    EXPECT_EQ(kbkListOf(0, 2).text, "select * from kbkf where (tp=:tp)and(vd=:vd) order by kbk");
    // A tp of -1 is still bound as a value; the condition is not dropped.
    EXPECT_EQ(kbkListOf(-1, 1).params.find("tp")->toString(), "-1");
    const QStringList codes = {"18210101011011000110", "18210102010011000110", "39210202010061000160"};
    EXPECT_EQ(firstCodeWithPrefix(codes, "1821010201"), 1);
    EXPECT_EQ(firstCodeWithPrefix(codes, "392"), 2);
    EXPECT_EQ(firstCodeWithPrefix(codes, "5"), -1);
    EXPECT_EQ(firstCodeWithPrefix({"abc", "ABD"}, "AB"), 1);   // letter case counts
    // Blank entries add nothing, a comma marks the decimals and a space may group digits: 1000.5 +
    // 2000 = 3000.5.
    EXPECT_DOUBLE_EQ(controlSum({"1000,50", "", "  ", "2 000"}), 3000.5);
    EXPECT_EQ(controlSumText(3000.5), QStringLiteral("Общая контрольная сумма 3\u00A0000,50"));
    // The exception is caught by hand because its message, UTF-8 naming the offending entry, is
    // checked too; ADD_FAILURE covers the case where nothing is thrown.
    try {
        controlSum({"12", "сто"});
        ADD_FAILURE() << "a control sum that is no number was summed";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Контрольная сумма 'сто' не является числом");
    }
}
