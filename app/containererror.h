#pragma once

#include <stdexcept>

namespace parcelo {

// An entry that needs a start-up override was read in a container built without it:
// a wrong start-up order, never a user error.
class ContainerError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

} // namespace parcelo
