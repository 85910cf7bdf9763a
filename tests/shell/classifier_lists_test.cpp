// Classifier list items: formats and the "_" rule of each list kind.
#include "shell/classifier_lists.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using shell::Classifier;

TEST(ClassifierItems, FormsAndUnderscoreRule)
{
    // One name in each of these two lists contains "_": kind 0 leaves such rows out, while kind 5
    // of the first list keeps only them.
    const QList<shell::ClassifierRow> cfo = {{"101", "Казначейство"}, {"102", "Филиал_Север"}, {"103", "Сбыт"}};
    const QList<shell::ClassifierRow> projects = {{"P1", "Реконструкция ПС"}, {"P2", "Итог_служебный"}};
    const QList<shell::ClassifierRow> kinds = {{"5", "Текущая"}, {"12", "Инвестиционная"}};
    struct Case {
        Classifier which;
        int kind;
        QList<shell::ClassifierRow> rows;
        QStringList items;
    };
    // The forms differ by list: projects of kind 4 get the name in upper case, and activity kinds
    // pad the code to two digits, so 5 becomes "05". Departments show the code alone, and 7 stays
    // despite the "_" in its name.
    const Case cases[] = {
        {Classifier::Cfo, 0, cfo, {"101/Казначейство", "103/Сбыт"}},
        {Classifier::Cfo, 5, cfo, {"102/Филиал_Север"}},
        {Classifier::Projects, 4, projects, {"P1/РЕКОНСТРУКЦИЯ ПС"}},
        {Classifier::Projects, 0, projects, {"P1/Реконструкция ПС"}},
        {Classifier::ActivityKinds, 1, kinds, {"05/Текущая", "12/Инвестиционная"}},
        {Classifier::Departments, 9, {{"7", "Служба_связи"}, {"12", "ОКС"}}, {"7", "12"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::classifierItems(c.which, c.kind, c.rows), c.items) << int(c.which) << " kind " << c.kind;
}
