// Failure of a query or filter text: what went wrong, where in the text, and the text itself.
#pragma once

#include "platform/message_error.h"

namespace sql {

// message() is the detail, the place and the text together.
class Error : public platform::MessageError {
public:
    // position: 0-based offset of the offending character in text, or -1 when no place applies.
    Error(const QString& detail, const QString& text, int position);

    const QString& detail() const { return detail_; }
    const QString& text() const { return text_; }
    int position() const { return position_; }

private:
    QString detail_;
    QString text_;
    int position_;
};

} // namespace sql
