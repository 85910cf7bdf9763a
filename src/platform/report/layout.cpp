// Value builders and totals lookup of report layouts.
#include "platform/report/layout.h"

namespace report {

// Gives layouts their access to data: the builders return functions that run while the report is
// laid out, holding their own copies of the names and formats, and Context answers for sums and
// the page count.
double Context::total(const QString& name) const
{
    for (size_t i = 0; i < layout_.totals.size(); ++i)
        if (layout_.totals[i].name == name)
            return double(sums_[i]);
    throw Error(QStringLiteral("В макете отчета нет итога %1").arg(name));
}

// The flag makes buildDocument lay the report out again; during the first pass the count returned
// here is still 0.
int Context::pageCount() const
{
    *pageCountAsked_ = true;
    return pageCount_;
}

Value literal(const QString& text)
{
    return [text](const Context&) { return text; };
}

Value fieldText(const QString& field, Format format)
{
    return [field, format](const Context& ctx) {
        const QVariant v = ctx.row.value(field);
        // A format gets the value as it is, nulls included, so it must cope with them itself.
        if (format)
            return format(v);
        if (!v.isValid() || v.isNull())
            return QString();
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return v.toString();
        default:
            throw Error(QStringLiteral("Поле %1 отчета (%2) печатается только через формат")
                            .arg(field, QString::fromLatin1(v.typeName())));
        }
    };
}

std::function<double(const Row&)> fieldNumber(const QString& field)
{
    // A null or a text that is not a number converts to 0 and so adds nothing to a sum.
    return [field](const Row& row) { return row.value(field).toDouble(); };
}

std::function<QVariant(const Row&)> fieldKey(const QString& field)
{
    return [field](const Row& row) { return row.value(field); };
}

} // namespace report
