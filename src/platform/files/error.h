// The one exception type of the file layer: a Russian message naming the files involved.
#pragma once

#include "platform/message_error.h"

namespace files {

class Error : public platform::MessageError {
public:
    using MessageError::MessageError;
};

} // namespace files
