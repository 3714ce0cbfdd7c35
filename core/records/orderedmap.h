#pragma once

#include "core/records/textform.h"

#include <QHash>
#include <QList>
#include <iterator>
#include <memory>
#include <utility>

namespace parcelo {

// A map that keeps keys in insertion order (JSON objects of files and tokens keep the
// sender's order) with hashed look-up. Equality compares content, whatever the order.
//
// Records hold it by value and change by copy and assign, so a copy must be cheap and a
// change must not copy the other entries: a session of 10,000 files changes one file at a
// time. Entries are immutable and shared between copies; they sit in blocks of
// kBlockSize, and a change replaces one entry, one block of entry pointers and the list
// of block pointers (1/kBlockSize of the entries), never the entries themselves; a new key
// goes into a key index that copies share.
template <typename K, typename V> class OrderedMap
{
public:
    using value_type = std::pair<K, V>;

private:
    static constexpr qsizetype kBlockSize = 64;
    using Entry = std::shared_ptr<const value_type>;
    using Block = QList<Entry>;
    using BlockPtr = std::shared_ptr<const Block>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = OrderedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type *;
        using reference = const value_type &;

        const_iterator() = default;
        reference operator*() const { return *m_map->entryAt(m_position); }
        pointer operator->() const { return m_map->entryAt(m_position).get(); }
        const_iterator &operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_position;
            return old;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_position == other.m_position;
        }

    private:
        friend class OrderedMap;
        const_iterator(const OrderedMap *map, qsizetype position)
            : m_map(map)
            , m_position(position)
        {
        }
        const OrderedMap *m_map = nullptr;
        qsizetype m_position = 0;
    };

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    // Replaces the value of an existing key in place; a new key goes last.
    void insert(const K &key, V value)
    {
        auto entry = std::make_shared<const value_type>(key, std::move(value));
        if (const qsizetype at = positionOf(key); at >= 0) {
            replaceAt(at, std::move(entry));
            return;
        }
        indexNewKey(key);
        append(std::move(entry));
    }

    bool remove(const K &key)
    {
        if (positionOf(key) < 0)
            return false;
        // Rare (a device that went away): rebuilt whole.
        OrderedMap rest;
        for (const auto &e : *this) {
            if (!(e.first == key))
                rest.insert(e.first, e.second);
        }
        *this = std::move(rest);
        return true;
    }

    // The same keys in the same order, each with the value change(key, value) gives: a
    // change of every entry at once, which shares the key index instead of building another.
    template <typename F> OrderedMap transformed(F change) const
    {
        OrderedMap out;
        out.m_index = m_index;
        out.m_size = m_size;
        out.m_blocks.reserve(m_blocks.size());
        for (const BlockPtr &block : m_blocks) {
            auto copy = std::make_shared<Block>();
            copy->reserve(kBlockSize);
            for (const Entry &entry : *block)
                copy->append(std::make_shared<const value_type>(
                    entry->first, change(entry->first, entry->second)));
            out.m_blocks.append(std::move(copy));
        }
        return out;
    }

    bool contains(const K &key) const { return positionOf(key) >= 0; }
    const V *find(const K &key) const
    {
        const qsizetype at = positionOf(key);
        return at < 0 ? nullptr : &entryAt(at)->second;
    }
    V value(const K &key, const V &fallback = V()) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(m_size);
        for (const auto &e : *this)
            out.append(e.first);
        return out;
    }
    QList<V> values() const
    {
        QList<V> out;
        out.reserve(m_size);
        for (const auto &e : *this)
            out.append(e.second);
        return out;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.m_size != b.m_size)
            return false;
        // Copies of one map share their blocks and entries: compare those by identity
        // first, and look keys up only where the order differs.
        for (qsizetype block = 0; block < a.m_blocks.size(); ++block) {
            const BlockPtr &x = a.m_blocks.at(block);
            const BlockPtr &y = b.m_blocks.at(block);
            if (x == y)
                continue;
            for (qsizetype i = 0; i < x->size(); ++i) {
                const Entry &ex = x->at(i);
                const Entry &ey = y->at(i);
                if (ex == ey)
                    continue;
                if (ex->first == ey->first) {
                    if (!(ex->second == ey->second))
                        return false;
                    continue;
                }
                const V *other = b.find(ex->first);
                if (!other || !(*other == ex->second))
                    return false;
            }
        }
        return true;
    }

private:
    using Index = QHash<K, qsizetype>;

    // The index is shared by copies and only grows: a key's position never changes, so a
    // position found is valid for this copy when it lies within its size and holds the key
    // (another copy may have appended keys this one does not have).
    qsizetype positionOf(const K &key) const
    {
        if (!m_index)
            return -1;
        const auto it = m_index->constFind(key);
        if (it == m_index->constEnd() || *it >= m_size || !(entryAt(*it)->first == key))
            return -1;
        return *it;
    }

    void indexNewKey(const K &key)
    {
        if (!m_index) {
            m_index = std::make_shared<Index>();
        } else if (m_index->contains(key)) {
            // Another copy appended this key at another position: this copy goes on with an
            // index of its own (rare: states change one after another, not in branches).
            m_index = std::make_shared<Index>(*m_index);
        }
        m_index->insert(key, m_size);
    }

    const Entry &entryAt(qsizetype position) const
    {
        return m_blocks.at(position / kBlockSize)->at(position % kBlockSize);
    }

    void replaceAt(qsizetype position, Entry entry)
    {
        BlockPtr &slot = m_blocks[position / kBlockSize];
        auto block = std::make_shared<Block>(*slot);
        (*block)[position % kBlockSize] = std::move(entry);
        slot = std::move(block);
    }

    void append(Entry entry)
    {
        if (m_size % kBlockSize == 0) {
            auto block = std::make_shared<Block>();
            block->reserve(kBlockSize);
            block->append(std::move(entry));
            m_blocks.append(std::move(block));
        } else {
            BlockPtr &slot = m_blocks.last();
            // A block only this map holds grows in place; a shared one is copied first.
            auto block = slot.use_count() == 1 ? std::const_pointer_cast<Block>(slot)
                                               : std::make_shared<Block>(*slot);
            block->append(std::move(entry));
            slot = std::move(block);
        }
        ++m_size;
    }

    QList<BlockPtr> m_blocks;
    std::shared_ptr<Index> m_index;
    qsizetype m_size = 0;
};

template <typename K, typename V> QString textOf(const OrderedMap<K, V> &map)
{
    return textOfMap(map);
}

} // namespace parcelo
