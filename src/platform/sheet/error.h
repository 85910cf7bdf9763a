// The one exception type of the workbook layer: its message is Russian and names the file or sheet at fault.
#pragma once

#include "platform/message_error.h"

namespace sheet {

class Error : public platform::MessageError {
public:
    using MessageError::MessageError;
};

} // namespace sheet
