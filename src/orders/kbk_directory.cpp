// The KBK and OKATO directories' lists, control sum and pick routing.
#include "orders/kbk_directory.h"

#include "platform/text/numbers.h"
#include "platform/text/codepage.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <stdexcept>

namespace orders {

// Builds the query text for the directory lists, finds a code by prefix, adds up control sums and
// writes a picked code into another window's record. The list functions only return a KbkList;
// they run no query themselves. controlSum gives the number that controlSumText turns into a
// caption. pickKbk reads its destination from the workstation state, so the selectors there must
// be set before it is called.
KbkList allKbkList()
{
    return {QStringLiteral("select * from kbkf order by kbk"), {}};
}

KbkList socialTaxKbkList()
{
    return {QStringLiteral("select * from kbkf where (t1='ЕСН') order by komment"), {}};
}

KbkList okatoList()
{
    return {QStringLiteral("select * from okato order by kbk"), {}};
}

KbkList kbkListOf(int kind, int type)
{
    KbkList list{QStringLiteral("select * from kbkf where (tp=:tp)and(vd=:vd) order by kbk"), {}};
    // Both numbers are bound as text, so an unchosen group goes in as "-1".
    list.params.set(QStringLiteral("tp"), QString::number(kind)).set(QStringLiteral("vd"), QString::number(type));
    return list;
}

int firstCodeWithPrefix(const QStringList& codes, const QString& prefix)
{
    for (int row = 0; row < codes.size(); ++row)
        if (codes[row].startsWith(prefix, Qt::CaseSensitive))
            return row;
    return -1;
}

double controlSum(const QStringList& values)
{
    double sum = 0;
    for (const QString& value : values) {
        const QString text = value.trimmed();
        // Blank entries are passed over before parsing, so an empty list or one with only blanks
        // gives 0 instead of an error.
        if (text.isEmpty())
            continue;
        const std::optional<double> number = text::parseNumber(text);
        if (!number)
            throw std::runtime_error(
                QStringLiteral("Контрольная сумма '%1' не является числом").arg(text::printable(text)).toStdString());
        sum += *number;
    }
    return sum;
}

QString controlSumText(double sum)
{
    return QStringLiteral("Общая контрольная сумма ") + text::formatNumber(sum, u"#,#.00");
}

void pickKbk(ui::Workstation& ws, const QString& code)
{
    const auto& st = ws.state;
    struct Target {
        const char* window;
        const char* source;
        const char* field;
    };
    // This target stands for selector 0 unless kbk_for_request is set; the other cases replace it.
    Target target{"wnd_rpp", "Tabp", "KBK"};
    QString value = code;
    switch (st.kbk_target) {
    case 0:
        if (st.kbk_for_request) {
            target = {"wnd_z", "DataSource1", "OSN"};
            // Only the request gets a sentence around the code; the other targets receive the bare
            // code.
            value = QStringLiteral("КБК ") + code + QStringLiteral(".Перечисление ЕСН. ");
        }
        break;
    case 1:
        target = {"wnd_nal", "Tabsb", "KBK"};
        break;
    case 2:
        target = {"wnd_rpp", "Tabp", "OKATO"};
        break;
    // Any selector value other than 0, 1 or 2 lands here.
    default:
        target = {"wnd_nal", "Tabsb", "OKATO"};
        break;
    }
    ui::DataSource& record =
        ui::currentRecord(ws, QString::fromLatin1(target.window), QString::fromLatin1(target.source));
    ui::writeRecord(record, {{target.field, value}}, true);
}

} // namespace orders
