// What the statement readers' tests share: the fixtures, the account read for, and a read put as text, so that a
// failure shows which field of which line differs.
#pragma once

#include "platform/text/codepage.h"
#include "printing.h"
#include "statements/readers.h"
#include "statements/statement_text.h"
#include "support/gui_support.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace readertest {

using namespace statements;

inline const QString kReaderAcc = QStringLiteral("40702810900000000001");

inline QByteArray fixture(const QString& name)
{
    QFile f(testsupport::fixturePath(QStringLiteral("statements/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

inline StatementAccount account(int code)
{
    StatementAccount a;
    a.acc = kReaderAcc;
    a.name = QStringLiteral("ПАО БАНК ТЕСТ");
    a.code = code;
    return a;
}

// The fields that tell lines apart, joined by "|": DK DATA NUM KRE DEB dpp R2 nmpl KPP PAC POL OSN.
inline QString summary(const StatementLine& l)
{
    return QStringList{l.DK, l.DATA, l.NUM, l.KRE, l.DEB, l.dpp, l.R2, l.nmpl, l.KPP, l.PAC, l.POL, l.OSN}.join(u'|');
}

// One line per statement line, so a failure shows which differs.
inline QString summaries(const StatementRead& r)
{
    QStringList out;
    for (const StatementLine& l : r.lines)
        out << summary(l);
    return out.join(u'\n');
}

inline QString balanceOf(const StatementRead& r)
{
    return r.balance ? QStringLiteral("%1 %2 %3").arg(r.balance->DATA).arg(r.balance->SIN).arg(r.balance->SOUT)
                     : QStringLiteral("none");
}

inline QString refusal(const std::function<void()>& read)
{
    try {
        read();
    } catch (const StatementError& e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

// The closing message of a code 99 load of `count` documents, up to the list of the accounts met.
inline QString loaded99(int count)
{
    return QStringLiteral("По выбранному счету загружено %1 документов\nвключая поступления по транзитному счету.\n\n"
                          "Всего в этом файле содержатся документы\nпо счетам :\n")
        .arg(count);
}

// The note on a 1C file without its closing line whose documents agree with the totals, up to the totals named.
inline const QString kNoClosingLine = QStringLiteral("\n\nВ файле выписки f нет последней строки КонецФайла; все "
                                                     "документы в нем закончены и сходятся с итогами файла (");

inline PositionalSettings posSettings()
{
    PositionalSettings s;
    s.X0 = 3; s.Y0 = 30; s.X1 = 0; s.Y1 = 30; s.D0 = 20; s.K0 = 40; s.KOM = 10;
    s.DT = 1; s.LD = 8; s.LN = 60; s.STR = 1; s.B = 5; s.E = 3;
    return s;
}

// Every field of every line, the balance row, the closing message and the notices, runs of blanks read as one.
inline QString wholeRead(const StatementRead& r)
{
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QStringList out{balanceOf(r)};
    for (const StatementLine& l : r.lines) {
        QStringList fields;
        for (const LineMember& m : lineMembers())
            fields << QString::fromLatin1(m.field) + u'=' + QString(l.*m.member).replace(blanks, QStringLiteral(" "));
        out << fields.join(u'|');
    }
    out << QString(r.closingMessage).replace(blanks, QStringLiteral(" ")) << r.notices;
    return out.join(u'\n');
}

} // namespace readertest
