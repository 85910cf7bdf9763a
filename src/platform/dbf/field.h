// One field of a cursor's current record: read it in the form you need, set it while editing.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace dbf {

class Table;

// A light handle (table + field position); valid while its table object lives and is not moved. Reads see
// the current record, or the record being edited (blank values on an empty table, as a dBase cursor gives);
// set() needs the table in Edit or Insert state.
class Field {
public:
    Field(Table* table, int index) : table_(table), index_(index) {}

    int index() const { return index_; }
    QString name() const;
    char type() const;
    int width() const;
    int decimals() const;

    // Blank (nothing stored) is not zero: isBlank tells them apart; the as... forms give 0, empty, a null
    // QDate or false for a blank field, as a dBase cursor does.
    bool isBlank() const;
    QString asString() const;   // text with trailing blanks cut; numbers with a decimal comma; dates dd.mm.yyyy
    double asDouble() const;
    qint64 asInt() const;       // numbers rounded to the nearest integer
    QDate asDate() const;
    bool asBool() const;
    QVariant value() const;     // invalid QVariant when blank, else QString, double, qint64, QDate or bool

    // Text is cut to the field width; a number that does not fit the width is an Error, never a cut value.
    void set(const QString& value);
    void set(const char* value) { set(QString::fromUtf8(value)); }
    void set(double value);
    void set(int value) { set(qint64(value)); }
    void set(qint64 value);
    void set(const QDate& value);   // a null date makes the field blank
    void set(bool value);
    void set(const QVariant& value);   // invalid/null makes it blank
    void setBlank();

private:
    Table* table_;
    int index_;
};

} // namespace dbf
