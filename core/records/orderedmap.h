#pragma once

#include "core/records/textform.h"

#include <QHash>
#include <QList>
#include <utility>

namespace parcelo {

// A map that keeps keys in insertion order (JSON objects of files and tokens keep the
// sender's order) with hashed look-up. Equality compares content, whatever the order.
template <typename K, typename V> class OrderedMap
{
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename QList<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    // Replaces the value of an existing key in place; a new key goes last.
    void insert(const K &key, V value)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[*it].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append(value_type(key, std::move(value)));
    }

    bool remove(const K &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        m_entries.removeAt(*it);
        reindex();
        return true;
    }

    bool contains(const K &key) const { return m_index.contains(key); }
    const V *find(const K &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    V value(const K &key, const V &fallback = V()) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    QList<V> values() const
    {
        QList<V> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.append(e.second);
        return out;
    }

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto &[key, value] : a.m_entries) {
            const V *other = b.find(key);
            if (!other || !(*other == value))
                return false;
        }
        return true;
    }

private:
    void reindex()
    {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }

    QList<value_type> m_entries;
    QHash<K, qsizetype> m_index;
};

template <typename K, typename V> QString textOf(const OrderedMap<K, V> &map)
{
    return textOfMap(map);
}

} // namespace parcelo
