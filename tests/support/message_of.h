// The message of the exception of type E that a call throws, or "(no error)": error texts compared in tables.
#pragma once

#include <QString>
#include <functional>

namespace testsupport {

template <class E>
QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace testsupport
