// Field values shown in widgets and grids, and typed text turned into field values.
#include "ui/display_format.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(DisplayFormat, ValuesWithoutPattern)
{
    // An invalid variant is a blank field and shows as empty text, not as 0.
    EXPECT_EQ(ui::displayText(QVariant()), "");
    EXPECT_EQ(ui::displayText(100.5), "100,5");
    EXPECT_EQ(ui::displayText(2000.0), "2000");
    EXPECT_EQ(ui::displayText(qint64(15)), "15");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5)), "05.01.2026");
    EXPECT_EQ(ui::displayText(QDate(2026, 1, 5), "dd.mm.yy"), "05.01.26");
    // Groups are parted by a no-break space and the fraction is rounded to the pattern's two
    // places: .891 becomes ,89.
    EXPECT_EQ(ui::displayText(1234567.891, "#,#.00"), "1\u00a0234\u00a0567,89");
    EXPECT_EQ(ui::displayText(qint64(1500), "#,#"), "1\u00a0500");
}

TEST(DisplayFormat, TypedInput)
{
    const ui::CursorField number{"SUMZ", 'F', 20, 4};
    const ui::CursorField day{"D1", 'D', 8, 0};
    const ui::CursorField name{"NMPOL", 'C', 40, 0};
    // Comma and point both serve as the decimal mark, and a space between groups is dropped.
    EXPECT_EQ(ui::parseInput("1 234,5", number), 1234.5);
    EXPECT_EQ(ui::parseInput("1234.5", number), 1234.5);
    // Blanks alone in a number field mean no value, not zero.
    EXPECT_FALSE(ui::parseInput("  ", number).isValid());
    EXPECT_EQ(ui::parseInput("31.03.2026", day), QDate(2026, 3, 31));
    EXPECT_EQ(ui::parseInput(" ООО ", name), " ООО ");
    EXPECT_THROW(ui::parseInput("1,2,3", number), std::runtime_error);
    // Well formed, but there is no such day: it is refused rather than rolled over into March.
    EXPECT_THROW(ui::parseInput("31.02.2026", day), std::runtime_error);
}

// A field's display and edit patterns and its edit mask, as grids and edits show a value and take it back.
TEST(DisplayFormat, FieldFormats)
{
    // The edit pattern leaves out the grouping, so 823800.5 shows as 823 800,50 but opens for
    // editing as 823800,50.
    const ui::FieldFormat balance{"#,#.00", "#.00", {}};
    // With no edit pattern the plain value is edited: 101 shows as 00101 and is edited as 101.
    const ui::FieldFormat code{"00000", {}, {}};
    // The 0 in the mask's second part means that its dashes are not stored: the field holds
    // 2026101 and shows 2026-10-1. The mask of term has no such part, and its dots are stored.
    const ui::FieldFormat week{{}, {}, "0000-00-0;0;?"};
    const ui::FieldFormat article{{}, {}, "0-00-00-00-00-00-00-00-00;0"};
    const ui::FieldFormat term{{}, {}, "##.##.####"};
    const ui::FieldFormat thousands{"#,#", "#", {}};
    const struct {
        QVariant value;
        ui::FieldFormat format;
        QString shown, edited;
    } cases[] = {
        {823800.5, balance, "823\u00a0800,50", "823800,50"},
        {QVariant(), balance, "", ""},
        {101.0, code, "00101", "101"},
        {qint64(7), code, "00007", "7"},
        {"2026101", week, "2026-10-1", "2026-10-1"},
        {"2026101   ", week, "2026-10-1", "2026-10-1"},
        {"", week, "", ""},
        // Stored values that do not fit the mask show as they are.
        {"202610", week, "202610", "202610"},
        {"ГГГГММН", week, "ГГГГММН", "ГГГГММН"},
        {"20261011", week, "20261011", "20261011"},
        {"10102000000000000", article, "1-01-02-00-00-00-00-00-00", "1-01-02-00-00-00-00-00-00"},
        {"1010", article, "1010", "1010"},
        {"01.02.2026", term, "01.02.2026", "01.02.2026"},
        {1500.4, thousands, "1\u00a0500", "1500"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::shownText(c.value, c.format), c.shown) << c.value.toString().toStdString();
        EXPECT_EQ(ui::editedText(c.value, c.format), c.edited) << c.value.toString().toStdString();
    }
}

TEST(DisplayFormat, TypedThroughAMask)
{
    const ui::CursorField pn{"PN", 'C', 10, 0};
    const ui::CursorField amount{"SIN", 'N', 20, 2};
    // The ? in the last part marks an unfilled place, so a mask left all ? or all spaces gives a
    // blank value.
    const ui::FieldFormat week{{}, {}, "0000-00-0;0;?"};
    const ui::FieldFormat term{{}, {}, "##.##.####"};
    const struct {
        QString typed;
        ui::FieldFormat format;
        QVariant stored; // invalid: blank
    } cases[] = {
        {"2026-10-1", week, "2026101"},     {"2026101", week, "2026101"},
        {" 2026-10-1 ", week, "2026101"},   {"\?\?\?\?-\?\?-\?", week, QVariant()},
        {"    -  - ", week, QVariant()},    {"", week, QVariant()},
        {"01.02.2026", term, "01.02.2026"}, {"1 234,50", {"#,#.00", "#.00", {}}, 1234.5},
    };
    for (const auto& c : cases) {
        // The expected value picks the field: a double goes to the number field, text and blank to
        // the character one.
        const ui::CursorField& field = c.stored.typeId() == QMetaType::Double ? amount : pn;
        EXPECT_EQ(ui::parseFormatted(c.typed, field, c.format), c.stored) << c.typed.toStdString();
    }
    // Text that does not fit is refused, naming the mask.
    for (const char* bad : {"2026-1", "2026-1A-1", "20261011", "ГГГГММН"}) {
        // Two digits short, a letter among digits, eight digits for seven places, and seven
        // letters. A stored 20261011 is still shown as it is, but it cannot be typed in.
        try {
            ui::parseFormatted(QString::fromUtf8(bad), pn, week);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            // The message quotes only the mask's first part, without ;0;?.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("'%1' не соответствует маске 0000-00-0").arg(QString::fromUtf8(bad)));
        }
    }
}

} // namespace
