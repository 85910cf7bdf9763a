// The columns of the requests window's grid and its shortcut keys.
#include "requests/paydoc_states.h"
#include "requests/twnd_z.h"
#include "ui/workstation.h"

#include <QShortcut>

// Sets up how the requests window is driven by keys and what its grid shows. Each shortcut goes
// through dispatch to a member function. The grid gets one ordered list of columns: stored fields,
// and calculated ones whose functions work out a text or amount from the row's values.
// Classification names come from names_ through nameIn, looked up when a cell's value is asked
// for, so dictionaries filled after setupGrid still take effect.
void Twnd_z::buildShortcuts()
{
    auto key = [this](const QKeySequence& sequence, void (Twnd_z::*handler)()) {
        auto* s = new QShortcut(sequence, this);
        s->setContext(Qt::WindowShortcut);
        // The handler is captured by value, since the parameter of key is gone by the time the
        // shortcut fires. The shortcut itself belongs to the window and is deleted with it.
        connect(s, &QShortcut::activated, this, [this, handler] { dispatch([this, handler] { (this->*handler)(); }); });
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_A), &Twnd_z::Action3Execute);
    key(QKeySequence(Qt::CTRL | Qt::Key_P), &Twnd_z::Pnotp);
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), &Twnd_z::Action5Execute);
    key(QKeySequence(Qt::CTRL | Qt::Key_S), &Twnd_z::Action4Execute);
}

namespace {

// Finds the name for a code in the dictionary called which. An empty code, an unknown dictionary
// or an unknown code gives an empty string, so the cell stays blank instead of showing an error.
QString nameIn(const QHash<QString, QHash<QString, QString>>& names, const char* which, const QVariant& code)
{
    const QString key = code.toString().trimmed();
    if (key.isEmpty())
        return {};
    const auto& table = names.value(QString::fromLatin1(which));
    // Kinds of activity are stored as numbers in their dictionary and as two-digit text in documents.
    return table.value(key, table.value(QString::number(key.toInt())));
}

} // namespace

void Twnd_z::setupGrid()
{
    using ui::Column;
    // Read once, so the columns get the visibility of the mode in force when setupGrid runs.
    const bool central = ws.state.dorn_mode;
    auto field = [](const char* name, const char* caption, const char* format = "") {
        Column c;
        c.field = QString::fromLatin1(name);
        // Captions are Cyrillic and need UTF-8 decoding, while field names and formats are plain
        // Latin text.
        c.caption = QString::fromUtf8(caption);
        c.format = QString::fromLatin1(format);
        return c;
    };
    // A calculated column with the number of characters its longest value takes.
    auto calc = [](const char* caption, int chars, std::function<QVariant(const ui::RowValues&)> f,
                   const char* format = "") {
        Column c = Column::calculated(QString::fromUtf8(caption), std::move(f), QString::fromLatin1(format));
        c.chars = chars;
        return c;
    };
    // Central company mode shows the classification with its names and the priority, and hides the department
    // request code; the other modes the other way round.
    auto only = [](Column c, bool visible) {
        // A hidden column stays in the list, so the order of columns is the same in both modes.
        c.visible = visible;
        return c;
    };
    constexpr int kStateChars = 15, kKindChars = 21, kAmountChars = 16, kNameChars = 30, kForecastChars = 7;
    auto named = [this](const char* which, const char* codeField) {
        // The returned function keeps the two bare pointers, not copies of the text, so callers
        // must pass string literals or other text that outlives the grid's columns. It also keeps
        // this, because names_ is read at each call.
        return [this, which, codeField](const ui::RowValues& r) {
            return QVariant(nameIn(names_, which, r[QString::fromLatin1(codeField)]));
        };
    };
    // What a clerk looks for first (the request, its state, date and amount, the payee) comes first; the payment
    // order's own fields, the classification and the marks follow, as far as the grid scrolls.
    DBGrid2->setColumns({
        field("PRINT", "п"),
        field("N", "№ заявки"),
        calc(
            "состояние", kStateChars,
            [](const ui::RowValues& r) { return QVariant(requests::stateWord(r[QStringLiteral("KVIT")].toString())); }),
        field("KVIT", " "),
        field("D1", "Дата з."),
        field("KV", "Кв"),
        field("SUMZ", "сумма заявки", "#,#.00"),
        field("VALZ", "вал.з"),
        field("KURSZ", "Курс з."),
        field("SUM0", "Остаток ", "#,#.00"),
        field("NMPOL", "получатель"),
        field("INNPOL", "инн получ."),
        field("KPPL", "КПП получ."),
        field("ACCPOL", "сч.получ."),
        field("BNKPOL", "банк получ."),
        field("BICBPOL", "БИК б.получ."),
        field("KABP", "К/С б.получ."),
        field("NBAL", "ст.бюджета"),
        field("NMBAL", "наименование статьи"),
        field("FIOZ", "заказчик"),
        field("OSN", "основание"),
        field("GROUND", "назначение"),
        field("SUM", "сумма п.п.", "#,#.00"),
        field("VAL", "вал.о"),
        field("KURSO", "Курс опл."),
        calc(
            "Оплата в RUR", kAmountChars,
            [](const ui::RowValues& r) {
                const QVariant sum = r[QStringLiteral("SUM")];
                const auto rub =
                    requests::paymentInRoubles(sum.isValid() ? std::optional(sum.toDouble()) : std::nullopt,
                                               r[QStringLiteral("KURSO")].toString());
                // When no rouble amount can be worked out the cell gets an invalid variant and has
                // no number to format, which keeps it distinct from a payment of zero.
                return rub ? QVariant(*rub) : QVariant();
            },
            "#,#.00"),
        calc("тип опл", kKindChars,
             [](const ui::RowValues& r) {
                 // The word is worked out from TPOPL, whose stored code stands in the next column;
                 // KVIT is shown in the same two ways near the start of the list.
                 return QVariant(requests::paymentKindWord(r[QStringLiteral("TPOPL")].toString()));
             }),
        field("TPOPL", "Статус"),
        field("NP", "N п.п."),
        field("SUMPP", "Общ.сумма п.п."),
        field("SUMPR", "Сумма п.п. прописью"),
        field("VPL", "Вид п."),
        field("NMPL", "Наимен.пл."),
        field("INNPL", "ИНН пл."),
        field("KPPP", "КПП плат"),
        field("ACCPL", "Сч.плат"),
        field("BNKPL", "Банк плат"),
        field("D2", "Дт. к опл"),
        field("D3", "Дт.опл."),
        field("D4", "Дт п.п."),
        field("D5", "Дт. приема"),
        field("SROKZ", "Срок опл."),
        field("FIOKV", "Готовил"),
        field("R1", "Бухгалтер"),
        field("R3", "Примечание"),
        field("TBUD", "-"),
        field("BUD", "перерасход БДДС"),
        calc("МВЗ", kNameChars, named("bizp", "VAYN")),
        only(field("ZFO", "ЦФО"), central),
        only(calc("ЦФО наим.", kNameChars, named("zfo", "ZFO")), central),
        only(field("PROEKT", "Проект"), central),
        only(calc("Проект наим.", kNameChars, named("proekt", "PROEKT")), central),
        only(field("VIDDT", "Вид"), central),
        only(calc("Вид наим.", kNameChars, named("viddt", "VIDDT")), central),
        field("NOMDOC", "ОРГ"),
        only(field("ZR3", "Код заявки"), !central),
        field("DOGFIN", "dogfin"),
        field("SEMN", "З.ВИРС"),
        field("SEMP", "П.ВИРС"),
        field("NOMDOG", "Дог.ВИРС"),
        field("ZARB", "Контр.ЗОРБ"),
        field("KDG", "Код дог."),
        field("EDG", "Этап дог."),
        field("VDG", "Вид дог."),
        field("ZR2", "Первичные документы"),
        field("SPROG", "Прогнозная сумма", "#,#.00"),
        only(field("FPROG", "фсп"), central),
        calc("прогноз", kForecastChars,
             [](const ui::RowValues& r) {
                 // Derived from PRINT, the same field the first column shows as stored, so a
                 // change to that mark alters both columns.
                 return QVariant(requests::forecastWord(r[QStringLiteral("PRINT")].toString()));
             }),
        field("KPROG", "Тип заявки"),
        field("NDS", "% ндс"),
        field("SNDS", "НДС", "#,#.00"),
        field("TIPP", "Выгр."),
        field("PR2", "PR"),
        field("KL", "-"),
    });
}
