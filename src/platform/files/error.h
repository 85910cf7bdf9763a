// The one exception type of the file layer: a Russian message naming the files involved.
#pragma once

#include <QString>
#include <stdexcept>

namespace files {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace files
