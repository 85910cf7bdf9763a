// The one exception type of the workbook layer: its message is Russian and names the file or sheet at fault.
#pragma once

#include <QString>
#include <stdexcept>

namespace sheet {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace sheet
