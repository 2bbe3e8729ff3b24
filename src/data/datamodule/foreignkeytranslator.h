#pragma once

#include "rowsource/writefailure.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Rewrites the engine's refusal to delete (or re-key) a row that other rows
// still reference into the system's sentence "由于在 %s 中包含了相关记录，不能删除该记录。",
// naming the referencing table by its title in USysTables; and its refusal to
// store a row that points at a missing one into "在 %s 中找不到该记录引用的记录…",
// naming the table that lacks the row. SQLite's message
// names no table, so the table is found from the book's foreign keys and a
// probe for a row that still holds the refused row's key.
//
// One per open book; the foreign keys are read once, on first need.
class ForeignKeyTranslator
{
public:
    explicit ForeignKeyTranslator(const QSqlDatabase &db);

    // The sentence for `failure`, or an empty text to keep the engine's message
    // (not a foreign-key refusal, no referencing row found, or the referencing
    // table has no title).
    QString translate(const WriteFailure &failure);

    // The first table (in name order) with a row whose foreign key points at the
    // row of `table` (a table, or a view over one) that has the key `keys`, and
    // blocks `operation` on it; empty when there is none.
    QString referencingTable(const QString &table, const QVariantMap &keys, WriteOperation operation);

private:
    struct Reference
    {
        QString child;
        QStringList childColumns;
        QString parent;
        QStringList parentColumns;
        // Only a reference without an action of its own (NO ACTION, RESTRICT) blocks.
        bool blocksDelete;
        bool blocksUpdate;
    };

    // The table (in name order) that lacks the row a reference of the row
    // being written points at; empty when there is none.
    QString missingParent(const WriteFailure &failure);
    // The table's title in USysTables; without one, the name itself when `orName`, else empty.
    QString titleOf(const QString &table, bool orName);
    void loadReferences();
    QString baseTable(const QString &name);

    QSqlDatabase m_db;
    bool m_loaded = false;
    QList<Reference> m_references;
};
