#pragma once

#include "reportdocument.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>

// The pages and logical rows of a report kept packed (compressed, a page or a
// block of rows at a time), so that a long report held open — a preview of a
// list of a million rows — takes a small part of the memory of its display
// list. A few pages are kept unpacked for showing them again.
class ReportPageStore
{
public:
    ReportPageStore();
    ~ReportPageStore();
    ReportPageStore(const ReportPageStore &) = delete;
    ReportPageStore &operator=(const ReportPageStore &) = delete;

    // The title and paper of the report (as in a document; pages and rows left out).
    void setDocument(const ReportDocument &document);
    const ReportDocument &header() const { return m_header; }

    void appendPage(const DisplayPage &page);
    void appendRows(const QList<LogicalRow> &rows);
    // Replaces a page (a page count filled in once the report was done).
    void replacePage(int index, const DisplayPage &page);

    int pageCount() const { return int(m_pages.size()); }
    int rowCount() const { return m_rowCount; }
    // A page unpacked (kept among the few last asked for).
    DisplayPage page(int index) const;
    // Every row unpacked, in a document with the title and paper (for the exports).
    ReportDocument rowsDocument() const;
    // Everything unpacked.
    ReportDocument document() const;

    // The packed bytes of this store, and of every store of the process.
    qint64 packedBytes() const { return m_bytes; }
    static qint64 packedBytesHeld();
    // The pages held unpacked now.
    int unpackedPages() const { return int(m_unpacked.size()); }

    // Pages kept unpacked at most.
    static constexpr int UnpackedPages = 6;

private:
    QByteArray pack(const DisplayPage &page);
    DisplayPage unpack(const QByteArray &packed) const;
    void flushRows();
    void account(qint64 bytes);

    ReportDocument m_header;
    QList<QByteArray> m_pages;
    QList<QByteArray> m_rowBlocks;
    QList<LogicalRow> m_openRows;
    int m_rowCount = 0;
    qint64 m_bytes = 0;
    // Names and fonts, which repeat on every row, packed as numbers.
    QHash<QString, int> m_nameIds;
    QList<QString> m_names;
    QHash<QString, int> m_fontIds;
    QList<ReportFont> m_fonts;
    mutable QCache<int, DisplayPage> m_unpacked;
};
