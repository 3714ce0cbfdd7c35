#pragma once

#include <QList>
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace parcelo {

// An immutable-by-copy list read newest first, where adding a newest item or removing one
// does not copy the others: items sit oldest first in blocks of kBlockSize that copies of
// the list share, so a copy costs one list of block pointers, and adding or removing an
// item one block. Each item keeps the position it was added at (removed items leave a gap),
// so a caller can remember where an item is. Reads like a QList (size, at, first,
// iteration newest first); anything else goes through toList().
template <typename T> class NewestFirstList
{
    static constexpr qsizetype kBlockSize = 64;
    using Block = QList<std::optional<T>>;
    using BlockPtr = std::shared_ptr<const Block>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        reference operator*() const { return *m_list->slot(m_position); }
        pointer operator->() const { return &*m_list->slot(m_position); }
        const_iterator &operator++()
        {
            m_position = m_list->olderLive(m_position - 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_position == other.m_position;
        }

    private:
        friend class NewestFirstList;
        const_iterator(const NewestFirstList *list, qsizetype position)
            : m_list(list)
            , m_position(position)
        {
        }
        const NewestFirstList *m_list = nullptr;
        qsizetype m_position = -1; // -1: the end
    };

    NewestFirstList() = default;
    // From a list that is newest first.
    static NewestFirstList fromList(const QList<T> &newestFirst)
    {
        NewestFirstList list;
        for (qsizetype i = newestFirst.size() - 1; i >= 0; --i)
            list.prepend(newestFirst.at(i));
        return list;
    }

    // The item becomes the newest, at index 0. Returns its position.
    qsizetype prepend(T item)
    {
        const qsizetype position = m_slots;
        if (m_slots % kBlockSize == 0) {
            auto block = std::make_shared<Block>();
            block->reserve(kBlockSize);
            block->append(std::move(item));
            m_blocks.append(std::move(block));
            m_live.append(1);
        } else {
            replaceBlock(m_blocks.size() - 1, [&](Block &block) { block.append(std::move(item)); });
            ++m_live.last();
        }
        ++m_slots;
        ++m_size;
        return position;
    }

    // Removes the item added at position (as prepend returned it); false when none is there.
    bool removeAt(qsizetype position)
    {
        if (position < 0 || position >= m_slots || !slot(position))
            return false;
        replaceBlock(
            position / kBlockSize, [&](Block &block) { block[position % kBlockSize].reset(); });
        --m_live[position / kBlockSize];
        --m_size;
        return true;
    }

    // Calls f(position, item) for every item, newest first.
    template <typename F> void forEachWithPosition(F &&f) const
    {
        for (qsizetype p = olderLive(m_slots - 1); p >= 0; p = olderLive(p - 1))
            f(p, *slot(p));
    }

    // When this list was made from older by prepend and removeAt (the two share blocks, or
    // older is empty), calls changed(position, before, after) for every position at which
    // they hold different items, newest position first (before or after is null where that
    // list holds none), and returns true. Blocks held by both are skipped unread, so a
    // change costs one comparison per block plus the items of the blocks it touched.
    // Returns false, calling nothing, for lists made independently (positions mean
    // nothing between them).
    template <typename F> bool forEachChangeSince(const NewestFirstList &older, F &&changed) const
    {
        bool related = older.m_slots == 0;
        for (qsizetype b = 0; !related && b < std::min(m_blocks.size(), older.m_blocks.size()); ++b)
            related = m_blocks.at(b) == older.m_blocks.at(b);
        if (!related || m_blocks.size() < older.m_blocks.size())
            return false;
        for (qsizetype b = m_blocks.size() - 1; b >= 0; --b) {
            const Block *now = m_blocks.at(b).get();
            const Block *before = b < older.m_blocks.size() ? older.m_blocks.at(b).get() : nullptr;
            if (now == before)
                continue;
            const qsizetype slots = std::max(now->size(), before ? before->size() : 0);
            for (qsizetype s = slots - 1; s >= 0; --s) {
                const T *a
                    = before && s < before->size() && before->at(s) ? &*before->at(s) : nullptr;
                const T *n = s < now->size() && now->at(s) ? &*now->at(s) : nullptr;
                if (a == n || (a && n && *a == *n))
                    continue;
                changed(b * kBlockSize + s, a, n);
            }
        }
        return true;
    }

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Index 0 is the newest item. Walks the blocks: cheap for the first items, and a list
    // is read whole by iterating.
    const T &at(qsizetype index) const
    {
        qsizetype block = m_blocks.size() - 1;
        while (index >= m_live.at(block))
            index -= m_live.at(block--);
        qsizetype p = olderLive(block * kBlockSize + m_blocks.at(block)->size() - 1);
        for (; index > 0; --index)
            p = olderLive(p - 1);
        return *slot(p);
    }
    const T &operator[](qsizetype index) const { return at(index); }
    const T &first() const { return *slot(olderLive(m_slots - 1)); }
    const T &last() const { return at(m_size - 1); }

    const_iterator begin() const { return const_iterator(this, olderLive(m_slots - 1)); }
    const_iterator end() const { return const_iterator(this, -1); }

    QList<T> toList() const
    {
        QList<T> out;
        out.reserve(m_size);
        for (const T &item : *this)
            out.append(item);
        return out;
    }

    friend bool operator==(const NewestFirstList &a, const NewestFirstList &b)
    {
        if (a.m_size != b.m_size)
            return false;
        auto x = a.begin();
        auto y = b.begin();
        for (; x != a.end(); ++x, ++y) {
            if (!(*x == *y))
                return false;
        }
        return true;
    }

private:
    const std::optional<T> &slot(qsizetype position) const
    {
        return m_blocks.at(position / kBlockSize)->at(position % kBlockSize);
    }

    // The newest position at or below position that holds an item; -1 when none.
    qsizetype olderLive(qsizetype position) const
    {
        while (position >= 0) {
            const qsizetype block = position / kBlockSize;
            if (m_live.at(block) == 0) {
                position = block * kBlockSize - 1; // a block of gaps is skipped whole
                continue;
            }
            if (slot(position))
                return position;
            --position;
        }
        return -1;
    }

    // A block only this list holds changes in place; a shared one is copied first.
    template <typename F> void replaceBlock(qsizetype index, F &&change)
    {
        BlockPtr &held = m_blocks[index];
        auto block = held.use_count() == 1 ? std::const_pointer_cast<Block>(held)
                                           : std::make_shared<Block>(*held);
        change(*block);
        held = std::move(block);
    }

    QList<BlockPtr> m_blocks; // oldest first
    QList<qsizetype> m_live; // items (not gaps) per block
    qsizetype m_slots = 0; // positions handed out
    qsizetype m_size = 0; // items
};

} // namespace parcelo
