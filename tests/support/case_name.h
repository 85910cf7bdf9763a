// Names of the cases of a parameterised test, made from the words that name a row of its table.
#pragma once

#include <cctype>
#include <string>

namespace testsupport {

// Letters and digits kept, anything else '_': "part of a dollar request" is part_of_a_dollar_request.
inline std::string caseName(const char* words)
{
    std::string name(words);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace testsupport
