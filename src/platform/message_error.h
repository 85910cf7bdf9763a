// The base of the platform layers' exceptions: a Russian message, kept as text, that names what failed, so the
// window layer can show it as it is.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace platform
