#pragma once

#include <functional>
#include <utility>
#include <vector>

// A list of plain callbacks for one event of a row source. Callbacks run in the
// order they were added; an exception thrown by one stops the rest and goes to
// whoever caused the event (a before-post rule refuses a save this way).
template<typename... Args>
class CallbackList
{
public:
    using Callback = std::function<void(Args...)>;

    // Returns an id for remove().
    int add(Callback callback)
    {
        m_entries.emplace_back(++m_lastId, std::move(callback));
        return m_lastId;
    }
    void remove(int id)
    {
        std::erase_if(m_entries, [id](const auto &entry) { return entry.first == id; });
    }
    bool isEmpty() const { return m_entries.empty(); }

    // Runs on a copy, so a callback may add or remove callbacks.
    void run(Args... args) const
    {
        const auto entries = m_entries;
        for (const auto &entry : entries)
            entry.second(args...);
    }

private:
    std::vector<std::pair<int, Callback>> m_entries;
    int m_lastId = 0;
};
