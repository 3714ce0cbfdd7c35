#pragma once

#include <QList>
#include <iterator>
#include <memory>

namespace parcelo {

// An immutable-by-copy list read newest first, where adding a newest item does not copy
// the others: items sit oldest first in blocks of kBlockSize that copies of the list share,
// so a copy costs one list of block pointers and adding an item at most one block. Reads
// like a QList (size, at, first, iteration newest first); anything else goes through
// toList().
template <typename T> class NewestFirstList
{
    static constexpr qsizetype kBlockSize = 64;
    using Block = QList<T>;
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
        reference operator*() const { return m_list->at(m_index); }
        pointer operator->() const { return &m_list->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        friend class NewestFirstList;
        const_iterator(const NewestFirstList *list, qsizetype index)
            : m_list(list)
            , m_index(index)
        {
        }
        const NewestFirstList *m_list = nullptr;
        qsizetype m_index = 0;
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

    // The item becomes the newest, at index 0.
    void prepend(T item)
    {
        if (m_size % kBlockSize == 0) {
            auto block = std::make_shared<Block>();
            block->reserve(kBlockSize);
            block->append(std::move(item));
            m_blocks.append(std::move(block));
        } else {
            BlockPtr &slot = m_blocks.last();
            // A block only this list holds grows in place; a shared one is copied first.
            auto block = slot.use_count() == 1 ? std::const_pointer_cast<Block>(slot)
                                               : std::make_shared<Block>(*slot);
            block->append(std::move(item));
            slot = std::move(block);
        }
        ++m_size;
    }

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Index 0 is the newest item.
    const T &at(qsizetype index) const
    {
        const qsizetype position = m_size - 1 - index;
        return m_blocks.at(position / kBlockSize)->at(position % kBlockSize);
    }
    const T &operator[](qsizetype index) const { return at(index); }
    const T &first() const { return at(0); }
    const T &last() const { return at(m_size - 1); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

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
        for (qsizetype block = 0; block < a.m_blocks.size(); ++block) {
            if (a.m_blocks.at(block) != b.m_blocks.at(block)
                && !(*a.m_blocks.at(block) == *b.m_blocks.at(block)))
                return false;
        }
        return true;
    }

private:
    QList<BlockPtr> m_blocks; // oldest first
    qsizetype m_size = 0;
};

} // namespace parcelo
