// A log that keeps its most recent entries only: a panel that runs for hours
// logs every frame, and must not grow without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

template <class Entry> class BoundedLog {
public:
    explicit BoundedLog(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    void add(const Entry& entry) {
        if (entries_.size() < capacity_) {
            entries_.push_back(entry);
        } else {
            entries_[next_] = entry;
            next_ = (next_ + 1) % capacity_;
        }
        ++total_;
    }

    // The kept entries, oldest first.
    std::vector<Entry> entries() const {
        std::vector<Entry> out;
        out.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) out.push_back(entries_[(next_ + i) % entries_.size()]);
        return out;
    }

    void clear() {
        entries_.clear();
        next_ = 0;
        total_ = 0;
    }

    std::size_t capacity() const { return capacity_; }
    // Entries added since the last clear, the forgotten ones included.
    uint64_t total() const { return total_; }

private:
    std::size_t capacity_;
    std::vector<Entry> entries_;
    std::size_t next_ = 0; // the oldest entry once the log is full
    uint64_t total_ = 0;
};

} // namespace sim
