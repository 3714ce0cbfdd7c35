#pragma once

#include <stdexcept>

namespace parcelo {

// The preferences store or the secret store could not be read or written. The message
// names the file involved, so that a failed start-up tells the user what to look at.
class PersistenceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace parcelo
