/*
 * Keeps each path at most once and never more than MaxCount: the constructor drops empties and
 * duplicates, and putOnTop removes earlier copies before prepending.
 */
#include "recentbooks.h"

RecentBooks::RecentBooks(QStringList paths)
    : m_paths(std::move(paths))
{
    m_paths.removeAll(QString());
    m_paths.removeDuplicates();
    while (m_paths.size() > MaxCount)
        m_paths.removeLast();
}

void RecentBooks::remove(const QString &path)
{
    m_paths.removeAll(path);
}

void RecentBooks::putOnTop(const QString &path)
{
    if (path.isEmpty())
        return;
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > MaxCount)
        m_paths.removeLast();
}
