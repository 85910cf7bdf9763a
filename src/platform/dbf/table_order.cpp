// In-memory index orders: keys computed from the records, sorted, kept right as the cursor writes.
#include "platform/dbf/table_impl.h"
#include "platform/text/codepage.h"

#include <numeric>

namespace dbf {

namespace {
// Both stored and sought text pass through here, so trailing padding and, with upper set, letter
// case cannot keep them apart: "ab  " and "AB" both become "AB". Text is never marked blank; empty
// text compares as an empty string.
KeyPart textPart(QString s, bool upper)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    KeyPart k;
    k.blank = false;
    k.str = upper ? s.toUpper() : s;
    return k;
}

KeyPart numberPart(std::optional<double> v)
{
    KeyPart k;
    k.blank = !v;
    // The 0 is only a filler: compare settles blank parts before it looks at num, so a blank does
    // not tie with a real zero.
    k.num = v.value_or(0);
    return k;
}

bool isText(char type) { return type == 'C' || type == 'M'; }

// Orders keys by their first `parts` parts, for the binary searches over an order.
struct KeyLess {
    // Must not exceed the length of either key, since compare indexes both up to it. A search with
    // a partial key passes that key's own size.
    size_t parts;
    bool operator()(const Key& a, const Key& b) const { return Table::Impl::compare(a, b, parts) < 0; }
};
} // namespace

// Requires an order. Dates become Julian day numbers and logicals 0 or 1, so everything but text
// compares through num.
Key Table::Impl::keyOf(const RecordView& r) const
{
    Key key;
    key.reserve(order->fields.size());
    for (int f : order->fields) {
        const char type = layout.field(f).type;
        if (isText(type)) {
            key.push_back(textPart(r.string(f), order->key.upper));
        } else if (type == 'D' || type == '@') {
            const std::optional<QDate> d = r.date(f);
            key.push_back(numberPart(d ? std::optional<double>(double(d->toJulianDay())) : std::nullopt));
        } else if (type == 'L') {
            const std::optional<bool> b = r.logical(f);
            key.push_back(numberPart(b ? std::optional<double>(*b) : std::nullopt));
        } else {
            key.push_back(numberPart(r.number(f)));
        }
    }
    return key;
}

// Builds a search key by the same rules as keyOf. Fewer values than key fields are allowed and
// give a prefix key; more are refused.
Key Table::Impl::keyOfValues(const QVariantList& values) const
{
    if (!order)
        fail(QStringLiteral("Поиск по ключу без порядка"));
    if (values.size() > qsizetype(order->fields.size()))
        fail(QStringLiteral("Значений больше, чем полей ключа"));
    Key key;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const FieldInfo& f = layout.field(order->fields[size_t(i)]);
        if (!v.isValid() || v.isNull()) {
            key.push_back(KeyPart{});
        } else if (isText(f.type)) {
            key.push_back(textPart(v.toString(), order->key.upper));
        } else if (f.type == 'D' || f.type == '@') {
            // Text is tried in Qt's default ISO form first, then as day.month.year, so
            // "2024-03-05" and "05.03.2024" give the same key.
            QDate d = v.toDate();
            if (!d.isValid())
                d = QDate::fromString(v.toString(), QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid())
                fail(QStringLiteral("Значение ключа не дата: '%1'").arg(text::printable(v.toString())), 0, f.name);
            key.push_back(numberPart(double(d.toJulianDay())));
        } else {
            bool ok = false;
            // A decimal comma is accepted in text: " 12,5 " is read as 12.5. Empty text does not
            // convert and is refused, not taken as blank.
            const double x = v.typeId() == QMetaType::QString
                                 ? v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                 : v.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("Значение ключа не число: '%1'").arg(text::printable(v.toString())), 0, f.name);
            key.push_back(numberPart(x));
        }
    }
    return key;
}

// The first differing part decides, and blanks sort before any value. With parts 0 all keys are
// equal, which leaves a range bound given no values open.
int Table::Impl::compare(const Key& a, const Key& b, size_t parts)
{
    for (size_t i = 0; i < parts; ++i) {
        const KeyPart& x = a[i];
        const KeyPart& y = b[i];
        if (x.blank != y.blank)
            return x.blank ? -1 : 1;
        if (x.blank)
            continue;
        if (x.num != y.num)
            return x.num < y.num ? -1 : 1;
        if (const int c = x.str.compare(y.str); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

void Table::Impl::buildOrder()
{
    Order& o = *order;
    const qint64 n = layout.recordCount();
    std::vector<Key> keys;
    keys.reserve(size_t(n));
    for (qint64 r = 1; r <= n; ++r)
        keys.push_back(keyOf(view(fetch(r, true), r)));
    std::vector<qint64> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    const size_t parts = o.fields.size();
    // Sorts record indexes, not keys; stability keeps equal keys in record order, the rule
    // orderInsert also follows. Keys B, A, B of records 1 to 3 give indexes 1, 0, 2 and so records
    // 2, 1, 3.
    std::stable_sort(idx.begin(), idx.end(),
                     [&](qint64 a, qint64 b) { return Impl::compare(keys[size_t(a)], keys[size_t(b)], parts) < 0; });
    o.keys.clear();
    o.recs.clear();
    o.keys.reserve(size_t(n));
    o.recs.reserve(size_t(n));
    for (qint64 i : idx) {
        o.keys.push_back(std::move(keys[size_t(i)]));
        o.recs.push_back(i + 1);
    }
    applyRange();
}

// Sets the visible positions as the half-open span lo to hi. It must run again whenever the keys
// or the bounds change.
void Table::Impl::applyRange()
{
    Order& o = *order;
    o.lo = 0;
    o.hi = qint64(o.recs.size());
    if (!ranged)
        return;
    o.lo = std::lower_bound(o.keys.begin(), o.keys.end(), rangeLow, KeyLess{rangeLow.size()}) - o.keys.begin();
    // Comparing only the parts given makes a partial high bound include every key that begins with
    // it.
    o.hi = std::upper_bound(o.keys.begin(), o.keys.end(), rangeHigh, KeyLess{rangeHigh.size()}) - o.keys.begin();
    // A low bound above the high one gives an empty range: for keys 1, 3, 5, 7 with low 6 and high
    // 2, lo is 3 and hi goes from 1 to 3.
    o.hi = std::max(o.hi, o.lo);
}

qint64 Table::Impl::orderPosition(qint64 r) const
{
    // The entries are sorted by key, not by record number, so this has to be a linear scan.
    const auto it = std::find(order->recs.begin(), order->recs.end(), r);
    return it == order->recs.end() ? -1 : qint64(it - order->recs.begin());
}

void Table::Impl::orderErase(qint64 r)
{
    Order& o = *order;
    const qint64 i = orderPosition(r);
    if (i < 0)
        return;
    // keys and recs are parallel arrays: both must lose the same position.
    o.recs.erase(o.recs.begin() + i);
    o.keys.erase(o.keys.begin() + i);
}

// Inserts record r (its bytes in buf) after every equal key, so ties stay in file order for appends.
void Table::Impl::orderInsert(qint64 r)
{
    Order& o = *order;
    Key key = keyOf(view(buf.constData(), r));
    const size_t parts = o.fields.size();
    // Equal keys stay in file order: start at the first equal key and pass those of earlier records.
    auto it = std::lower_bound(o.keys.begin(), o.keys.end(), key, KeyLess{parts});
    // With equal keys held by records 2, 5 and 9, record 7 goes between 5 and 9.
    while (it != o.keys.end() && Impl::compare(*it, key, parts) == 0 && o.recs[size_t(it - o.keys.begin())] < r)
        ++it;
    // Taken before the insertions, which may reallocate keys and invalidate the iterator.
    const auto i = it - o.keys.begin();
    o.keys.insert(it, std::move(key));
    o.recs.insert(o.recs.begin() + i, r);
    applyRange();
    pos = i;
}

void Table::setOrder(const IndexKey& key)
{
    if (d_->state != State::Browse)
        post();
    if (key.fields.isEmpty())
        d_->fail(QStringLiteral("Пустой ключ порядка"));
    auto o = std::make_unique<Order>();
    o->key = key;
    for (const QString& name : key.fields) {
        const int f = d_->layout.indexOf(name);
        if (f < 0)
            d_->fail(QStringLiteral("Нет поля ключа"), 0, name);
        o->fields.push_back(f);
    }
    // Installed only once every field name has been resolved, so an unknown field leaves the
    // previous order in place.
    d_->order = std::move(o);
    // The old bounds were built for the previous key's fields and mean nothing for the new one.
    d_->ranged = false;
    // Must precede buildOrder, which sizes its arrays and its loop by the record count.
    d_->refreshCount();
    d_->buildOrder();
    first();
}

void Table::clearOrder()
{
    d_->order.reset();
    d_->ranged = false;
    first();
}

bool Table::hasOrder() const { return bool(d_->order); }

// Searches only inside the current range but returns a position in the whole order; hi means that
// no such key is left.
qint64 Table::Impl::firstAtOrAfter(const Key& key) const
{
    const Order& o = *order;
    return std::lower_bound(o.keys.begin() + o.lo, o.keys.begin() + o.hi, key, KeyLess{key.size()}) - o.keys.begin();
}

bool Table::findKey(const QVariantList& values)
{
    if (d_->state != State::Browse)
        post();
    // Also rejects a missing order, so it has to come before the order is dereferenced.
    const Key key = d_->keyOfValues(values);
    const Order& o = *d_->order;
    // Equal keys are adjacent, so the walk passes over records that accepts rejects and stops at
    // the first different key or the range end. Without a match, settle is not called.
    for (qint64 p = d_->firstAtOrAfter(key); p < o.hi && Impl::compare(o.keys[size_t(p)], key, key.size()) == 0; ++p) {
        const qint64 r = o.recs[size_t(p)];
        const char* data = d_->fetch(r, false);
        if (d_->accepts(data, r)) {
            d_->settle(r, p, data);
            return true;
        }
    }
    return false;
}

void Table::findNearest(const QVariantList& values)
{
    if (d_->state != State::Browse)
        post();
    d_->eof = !d_->seekForward(d_->firstAtOrAfter(d_->keyOfValues(values)));
}

void Table::setRange(const QVariantList& low, const QVariantList& high)
{
    if (d_->state != State::Browse)
        post();
    d_->rangeLow = d_->keyOfValues(low);
    d_->rangeHigh = d_->keyOfValues(high);
    d_->ranged = true;
    d_->applyRange();
    first();
}

void Table::cancelRange()
{
    d_->ranged = false;
    // Without an order there are no positions to recompute, and applyRange would dereference null.
    if (d_->order)
        d_->applyRange();
    first();
}

} // namespace dbf
