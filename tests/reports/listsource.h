#pragma once

#include "reportsource.h"

#include "book/money.h"

#include <QList>
#include <QVariantMap>

// Rows given by the test, for reports that need no book. Money shows grouped with
// two decimals as in lists, other values as their text; `readings` counts first() calls.
class ListSource : public ReportSource
{
public:
    explicit ListSource(QList<QVariantMap> rows = {})
        : m_rows(std::move(rows))
    {
    }
    void setRows(QList<QVariantMap> rows) { m_rows = std::move(rows); }

    void first() override
    {
        m_row = 0;
        ++readings;
    }
    void next() override { ++m_row; }
    bool atEnd() const override { return m_row >= m_rows.size(); }
    QVariant value(const QString &field) const override
    {
        return atEnd() ? QVariant() : m_rows[m_row].value(field);
    }
    QString text(const QString &field) const override
    {
        const QVariant v = value(field);
        return v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().toCurrencyString()
                                                            : v.toString();
    }

    int readings = 0;

private:
    QList<QVariantMap> m_rows;
    qsizetype m_row = 0;
};
