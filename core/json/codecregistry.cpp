/*
 * Hands out the one registry, built on first use, and answers name queries under the mutex that
 * also guards entering and finding codecs.
 */
#include "core/json/codecregistry.h"

namespace parcelo {

CodecRegistry &CodecRegistry::instance()
{
    static CodecRegistry registry;
    return registry;
}

bool CodecRegistry::contains(const QString &recordName) const
{
    std::lock_guard lock(m_mutex);
    return m_names.contains(recordName);
}

QStringList CodecRegistry::recordNames() const
{
    std::lock_guard lock(m_mutex);
    return m_names;
}

} // namespace parcelo
