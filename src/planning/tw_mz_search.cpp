// The department requests window's search backwards through the list and its prefix filter on a column.
#include "planning/tw_mz.h"

#include "platform/text/numbers.h"
#include "ui/data_source.h"
#include "ui/grid.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The grid column of each search choice, and whether "Фильтр" takes it.
struct SearchChoice {
    const char* field;
    bool filters;
};
constexpr SearchChoice kChoices[] = {{"NUM", true},  {"SUMZ", false}, {"NUMPP", true},
                                     {"SUMO", false}, {"DPP", true},   {"INN", true}};

} // namespace

void Tw_mz::cbpChange()
{
    const int i = cbp->currentIndex();
    if (i < 0 || i >= int(std::size(kChoices)))
        return;
    searchField_ = QString::fromLatin1(kChoices[i].field);
    DBGrid1->setCurrentField(searchField_);
    LabelField->setText(searchField_);
}

void Tw_mz::Button23Click()
{
    if (!DataSource1->active())
        return;
    const bool next = Button23->text() == u"Далее";
    int row = next ? DataSource1->currentRow() - 1 : DataSource1->rowCount() - 1;
    const QString typed = Edit1->text().trimmed();
    Edit1->setText(typed);
    const int field = DataSource1->fieldIndex(searchField_);
    const bool amount = field >= 0 && DataSource1->fields()[field].type == 'F';
    for (; row >= 0; --row) {
        const QVariant v = field >= 0 ? DataSource1->value(row, field) : QVariant();
        // Amounts as "0.00" with the decimal comma; any other value upper-cased (the typed text is not).
        const QString value = amount                           ? text::formatNumber(v.toDouble(), u"0.00")
                              : v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                               : v.toString().toUpper();
        if (value.contains(typed)) {
            Button23->setText(QStringLiteral("Далее"));
            DataSource1->moveTo(row);
            return;
        }
    }
    Button23->setText(QStringLiteral("Поиск"));
    dialogs().message(QStringLiteral("Не найдено"));
}

void Tw_mz::Button36Click()
{
    const int i = cbp->currentIndex();
    if (i == 1 || i == 3) {
        dialogs().message(QStringLiteral("Для сумм фильтрация не применяется. Воспользуйтесь операцией ПОИСК"));
        return;
    }
    const QString field = searchField_.toUpper();
    bool allowed = false;
    for (const SearchChoice& c : kChoices)
        allowed = allowed || (c.filters && field == QLatin1String(c.field));
    if (!allowed) {
        dialogs().message(QStringLiteral("Предварительно выберите допустимый столбец из списка возможных значений"));
        return;
    }
    // ANDed with the filter in force; the typed text is compared as it is, never read as filter text.
    prefixFilters_.append({field, Edit1->text().trimmed()});
    openList();
    Button36->setEnabled(false);
}
