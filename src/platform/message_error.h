// The base of the platform layers' exceptions: a Russian message, kept as text, that names what failed, so the
// window layer can show it as it is.
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class MessageError : public std::runtime_error {
public:
    explicit MessageError(const QString& message, const QString& reason = {})
        : std::runtime_error(message.toStdString()), message_(message), reason_(reason)
    {
    }
    const QString& message() const { return message_; }
    // The cause alone, in Russian, when the message tells one the system gave (files::reasonOf): a caller that
    // names the failure otherwise (the file the user knows instead of a scratch name) tells it with this.
    const QString& reason() const { return reason_; }
    void setReason(const QString& reason) { reason_ = reason; }

private:
    QString message_;
    QString reason_;
};

} // namespace platform
