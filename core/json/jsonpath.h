/*
 * Each decoding step extends an immutable path by one key, so a failure at any depth throws a
 * JsonDecodeError that locates the value.
 */
#pragma once

#include "core/json/jsondecodeerror.h"

#include <QString>
#include <QStringList>

namespace parcelo {

// Where a decoder stands: the outermost record's name and the keys walked since.
class JsonPath
{
public:
    explicit JsonPath(QString recordName)
        : m_recordName(std::move(recordName))
    {
    }

    JsonPath child(const QString &key) const
    {
        // Extending a copy lets sibling fields share one parent path.
        JsonPath next = *this;
        next.m_keys.append(key);
        return next;
    }
    // Index 3 is stored as "3", just like an object key "3".
    JsonPath child(qsizetype index) const { return child(QString::number(index)); }

    const QString &recordName() const { return m_recordName; }
    const QStringList &keys() const { return m_keys; }

    // Never returns, so callers may use the checked value right after.
    [[noreturn]] void fail(const QString &reason) const
    {
        throw JsonDecodeError(m_recordName, m_keys, reason);
    }

private:
    QString m_recordName;
    QStringList m_keys;
};

} // namespace parcelo
