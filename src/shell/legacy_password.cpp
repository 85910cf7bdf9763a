// Reading and writing the legacy stored password form.
#include "shell/legacy_password.h"

#include "platform/text/codepage.h"

namespace shell {

namespace {
// Turns a password into the legacy digit groups and back by adding or taking off each character's
// position: "AB" is 65 + 0 and 66 + 1, so "065067".
constexpr int kGroup = 3;
constexpr int kFieldWidth = 30; // width of nms.P in the older tables
}

std::optional<QString> legacyPasswordDecode(const QString& stored)
{
    if (stored.size() % kGroup != 0)
        return std::nullopt;
    QString out;
    for (int i = 0; i * kGroup < stored.size(); ++i) {
        bool ok = false;
        const QStringView group = QStringView(stored).mid(i * kGroup, kGroup);
        // toInt alone would also take a sign or spaces, so a group such as "+65" is refused here.
        for (QChar c : group)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        const int code = group.toInt(&ok) - i;
        if (!ok || code < 0 || code > 255)
            return std::nullopt;
        out += QChar(text::toUnicode(static_cast<unsigned char>(code)));
    }
    return out;
}

std::optional<QString> legacyPasswordEncode(const QString& password)
{
    // At most ten characters pass, so the largest group is 255 + 9 = 264 and never outgrows three
    // digits.
    if (password.size() * kGroup > kFieldWidth)
        return std::nullopt;
    QString out;
    for (int i = 0; i < password.size(); ++i) {
        const int code = text::fromUnicode(password[i].unicode());
        if (code < 0)
            return std::nullopt;
        out += QStringLiteral("%1").arg(code + i, kGroup, 10, QChar(u'0'));
    }
    return out;
}

} // namespace shell
