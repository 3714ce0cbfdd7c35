#pragma once

#include "core/records/logentry.h"

#include <QList>
#include <cstddef>
#include <iterator>
#include <memory>

namespace parcelo {

// The network log's lines, oldest first, as a value that a new line does not copy: lines
// sit in blocks that copies share, so adding one costs one small block and the list of
// block pointers, whatever the number of lines kept. Reads like a std::vector.
class LogLines
{
    static constexpr std::size_t kBlockSize = 32;
    using Block = QList<LogEntry>;
    using BlockPtr = std::shared_ptr<const Block>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const LogEntry *;
        using reference = const LogEntry &;

        const_iterator() = default;
        reference operator*() const { return (*m_lines)[m_index]; }
        pointer operator->() const { return &(*m_lines)[m_index]; }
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
        friend class LogLines;
        const_iterator(const LogLines *lines, std::size_t index)
            : m_lines(lines)
            , m_index(index)
        {
        }
        const LogLines *m_lines = nullptr;
        std::size_t m_index = 0;
    };

    // Adds the newest line and drops the oldest ones past capacity.
    void append(LogEntry entry, std::size_t capacity)
    {
        const std::size_t used = m_offset + m_size;
        if (used % kBlockSize == 0) {
            auto block = std::make_shared<Block>();
            block->reserve(qsizetype(kBlockSize));
            block->append(std::move(entry));
            m_blocks.append(std::move(block));
        } else {
            BlockPtr &slot = m_blocks.last();
            auto block = slot.use_count() == 1 ? std::const_pointer_cast<Block>(slot)
                                               : std::make_shared<Block>(*slot);
            block->append(std::move(entry));
            slot = std::move(block);
        }
        ++m_size;
        while (m_size > capacity) {
            --m_size;
            if (++m_offset == kBlockSize) {
                m_blocks.removeFirst();
                m_offset = 0;
            }
        }
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const LogEntry &operator[](std::size_t index) const
    {
        const std::size_t position = m_offset + index;
        return m_blocks.at(qsizetype(position / kBlockSize))->at(qsizetype(position % kBlockSize));
    }
    const LogEntry &front() const { return (*this)[0]; }
    const LogEntry &back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

private:
    QList<BlockPtr> m_blocks;
    std::size_t m_offset = 0; // dropped lines at the front of the first block
    std::size_t m_size = 0;
};

} // namespace parcelo
