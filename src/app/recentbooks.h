#pragma once

#include <QStringList>

// The recently used books, newest first, at most `MaxCount`. The open book is
// never in the list: opening takes it out, closing puts it on top.
class RecentBooks
{
public:
    static constexpr int MaxCount = 10;

    explicit RecentBooks(QStringList paths = {});

    const QStringList &paths() const { return m_paths; }
    void remove(const QString &path);
    // Puts `path` on top (moving it there if present); the oldest falls off past MaxCount.
    void putOnTop(const QString &path);

private:
    QStringList m_paths;
};
