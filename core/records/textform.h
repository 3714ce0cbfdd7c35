#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>
#include <utility>

namespace parcelo {

// The text form shared by every record: "Name(field: value, field: value)".
// Values: null as "null", texts unquoted, date-times as "yyyy-MM-dd hh:mm:ss.zzz"
// (with "Z" when UTC), lists as "(a, b)", sets as "{a, b}", maps as "{k: v, ...}".
QString dateTimeText(const QDateTime &value);

inline QString textOf(const QString &value)
{
    return value;
}
inline QString textOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString textOf(qint64 value)
{
    return QString::number(value);
}
inline QString textOf(int value)
{
    return QString::number(value);
}
inline QString textOf(const QDateTime &value)
{
    return dateTimeText(value);
}

// Records and enumerations provide a free toString(x) found by argument lookup.
template <typename T>
requires requires(const T &t)
{
    {
        toString(t)
        } -> std::convertible_to<QString>;
}
QString textOf(const T &value)
{
    return toString(value);
}

template <typename T> QString textOf(const std::optional<T> &value)
{
    return value ? textOf(*value) : QStringLiteral("null");
}

template <typename T> QString textOf(const QList<T> &values)
{
    QStringList parts;
    for (const auto &v : values)
        parts << textOf(v);
    return u'(' + parts.join(u", ") + u')';
}

template <typename T> QString textOf(const QSet<T> &values)
{
    QStringList parts;
    for (const auto &v : values)
        parts << textOf(v);
    return u'{' + parts.join(u", ") + u'}';
}

// Any container of key/value pairs iterated as std::pair (our ordered maps).
template <typename M>
requires requires(const M &m)
{
    m.begin()->first;
    m.begin()->second;
}
QString textOfMap(const M &map)
{
    QStringList parts;
    for (const auto &[key, value] : map)
        parts << textOf(key) + u": " + textOf(value);
    return u'{' + parts.join(u", ") + u'}';
}

// Length in bytes of an optional byte string, or "null": used where the contents of a
// thumbnail or a file would flood a log line.
QString byteLengthText(const std::optional<QByteArray> &bytes);

// Shown in text forms in place of a secret (password hash, private key, upload token).
inline constexpr const char *kHiddenSecretText = "<hidden>";

// Builds "Name(a: 1, b: 2)".
class RecordText
{
public:
    explicit RecordText(QString recordName)
        : m_text(std::move(recordName))
    {
        m_text += u'(';
    }

    template <typename T> RecordText &field(QStringView name, const T &value)
    {
        return raw(name, textOf(value));
    }
    RecordText &raw(QStringView name, const QString &valueText)
    {
        if (m_any)
            m_text += u", ";
        m_any = true;
        m_text += name + u": " + valueText;
        return *this;
    }
    QString done() const { return m_text + u')'; }

private:
    QString m_text;
    bool m_any = false;
};

} // namespace parcelo
