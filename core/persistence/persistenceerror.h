#pragma once

#include <QtGlobal>
#include <stdexcept>
#include <string>

namespace parcelo {

// The preferences store or the secret store could not be read or written. The message
// names the file involved, so that a failed start-up tells the user what to look at.
class PersistenceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Another live process holds the preferences folder open: the instance of the system
// that runs on it. Nothing was read or written by the open that throws this.
class PreferencesInUseError : public PersistenceError
{
public:
    PreferencesInUseError(const std::string &message, qint64 holderPid)
        : PersistenceError(message)
        , m_holderPid(holderPid)
    {
    }
    // The holder's process id as it wrote it; 0 when unknown.
    qint64 holderPid() const { return m_holderPid; }

private:
    qint64 m_holderPid;
};

} // namespace parcelo
