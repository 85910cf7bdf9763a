// The check before a receipts budget row is deleted: which row a receipt or an offset stands in by its own key, when
// rows share an article or a whole key.
#include "budget/document_booking.h"
#include "document_fixture.h"
#include "support/temp_home.h"
#include "ui/working_state.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace bookedrowtest {
namespace {

using budgettest::appendRows;
using budgettest::Values;

const QString kTable = QStringLiteral("bp20241");
const QString kArticle = QStringLiteral("10101000000000000");
const QString kOther = QStringLiteral("10102000000000000");

Values row(const QString& article, const char* zfo)
{
    return {
        {"t", 0},        {"KV", "1"},  {"TPB", article}, {"NMB", "Поступления"}, {"ZFO", zfo}, {"PROEKT", "0102000000"},
        {"VIDDT", "05"}, {"DEP", "1"}, {"VAYN", "2"}};
}

Values receipt(const char* np, const char* zfo, const QDate& d1, const char* kv)
{
    return {{"NP", np},    {"D1", d1},         {"KV", kv},   {"SUMZ", 400.0},          {"VALZ", "RUR"},
            {"KURS", "1"}, {"NBAL", kArticle}, {"ZFO", zfo}, {"PROEKT", "0102000000"}, {"VIDDT", "05"}};
}

// Rows 1 and 2 share the whole key of ЦФО 1302, row 3 has ЦФО 1303, rows 4 and 5 are of another article.
struct BookedRow : ::testing::Test {
    testsupport::TempHome home;
    ui::WorkingState st;

    BookedRow()
    {
        st.db_path = home.file(QStringLiteral("db"));
        QDir().mkpath(st.db_path);
        st.dorn_mode = true;
        appendRows(st.db_path, kTable, tables::budgetRow,
                   {row(kArticle, "1302"), row(kArticle, "1302"), row(kArticle, "1303"), row(kOther, "1302"),
                    row(kOther, "1303")});
    }

    void receipts(const std::vector<Values>& list) { appendRows(st.db_path, "docp", tables::receiptRecord, list); }
    void offsets(const std::vector<Values>& list) { appendRows(st.db_path, "doc", tables::paydocRecord, list); }
};

TEST_F(BookedRow, ADocumentNamesTheFirstRowItsKeyMatchesOnly)
{
    const QString receiptTold =
        QStringLiteral("На эту строку бюджета отнесено поступление N п.п. 7 от 15.03.2024 на сумму 400,00 RUR. "
                       "Сначала исключите его из бюджета кнопкой \"-\" в окне \"Поступления\". Удаление отменяется");
    const QString offsetTold =
        QStringLiteral("На эту строку бюджета отнесен зачет № 9 по заявке 12/24 на сумму 500,00 RUR. Сначала "
                       "исключите его из бюджета доходов кнопкой \"---\" в окне \"Оформление зачета\". Удаление "
                       "отменяется");
    // A receipt of ЦФО 1302 of the quarter, one of another quarter, one of ЦФО 1304 no row has; an offset of the
    // other article (it keeps the article alone), and one not executed as an offset (KVIT "S") of the first.
    receipts({receipt("7", "1302", QDate(2024, 3, 15), "1"), receipt("8", "1303", QDate(2024, 4, 2), "2"),
              receipt("6", "1304", QDate(2024, 3, 15), "1")});
    offsets({{{"KVIT", "X"},
              {"NP", "9"},
              {"N", "12/24"},
              {"D1", QDate(2024, 3, 1)},
              {"KV", "1"},
              {"SUM", 500.0},
              {"VAL", "RUR"},
              {"KABP", kOther}},
             {{"KVIT", "S"},
              {"NP", "10"},
              {"N", "13/24"},
              {"D1", QDate(2024, 3, 1)},
              {"KV", "1"},
              {"SUM", 50.0},
              {"VAL", "RUR"},
              {"KABP", kArticle}}});
    const struct {
        qint64 row;
        QString told;
    } cases[] = {
        {1, receiptTold}, // the first of the two rows with the receipt's key
        {2, {}},          // the second: the receipt books into the first
        {3, {}},          // the receipt of ЦФО 1303 lies in the next quarter's table
        {4, offsetTold},  // the first row of the offset's article
        {5, {}},          // a later row of it, whatever its ЦФО
        {6, {}},          // past the table's end
    };
    for (const auto& c : cases)
        EXPECT_EQ(budget::documentBookedToRow(st, kTable, c.row), c.told) << "row " << c.row;
}

TEST_F(BookedRow, ADeletedRowOrARowWithoutArticleHoldsNothing)
{
    receipts({receipt("7", "1302", QDate(2024, 3, 15), "1")});
    appendRows(st.db_path, kTable, tables::budgetRow, {{{"t", 0}, {"KV", "1"}}});
    dbf::Table t = dbf::Table::open(st.db_path, kTable);
    t.go(1);
    t.edit();
    t.remove();
    // Row 1 gone, the receipt books into row 2 now.
    EXPECT_EQ(budget::documentBookedToRow(st, kTable, 1), QString());
    EXPECT_NE(budget::documentBookedToRow(st, kTable, 2), QString());
    EXPECT_EQ(budget::documentBookedToRow(st, kTable, 6), QString());
}

} // namespace
} // namespace bookedrowtest
