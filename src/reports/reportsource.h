#pragma once

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QVariant>

class Field;
class QAbstractItemModel;
class RowSource;

// The rows a report section reads: a forward walk with values by field name.
// first() starts a new reading (a sub-detail's source is read again for each
// master row); after next() has passed the last row, atEnd() is true.
class ReportSource
{
public:
    virtual ~ReportSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool atEnd() const = 0;
    // The value of the current row (invalid for null or an unknown field).
    virtual QVariant value(const QString &field) const = 0;
    // The text a list shows for the value, in the field's display format.
    virtual QString text(const QString &field) const = 0;
    // How the field's values stand in a column (numbers to the right).
    virtual Qt::Alignment alignment(const QString &field) const;
    // Rows of the current reading when known (-1 otherwise); for progress only.
    virtual int rowCount() const { return -1; }
};

// The rows of a row source in its current order (sort and record filter
// applied), read by position without moving its cursor; a list still being
// read in slices is read to its end first. Texts and alignment as the field
// shows them. A closed row source has no rows. With CurrentRow, the one
// current row only (a record file).
class RowSourceReportSource : public ReportSource
{
public:
    enum Rows { AllRows, CurrentRow };

    explicit RowSourceReportSource(RowSource *source, Rows rows = AllRows);

    void first() override;
    void next() override { ++m_row; }
    bool atEnd() const override;
    QVariant value(const QString &field) const override;
    QString text(const QString &field) const override;
    Qt::Alignment alignment(const QString &field) const override;
    int rowCount() const override;

private:
    const Field *fieldOf(const QString &name) const;

    QPointer<RowSource> m_source;
    Rows m_rows;
    int m_row = 0;
    int m_end = 0;
    mutable QHash<QString, const Field *> m_fields;
};

// The rows of an item model, as a view shows them (a grid's model, sorted and
// filtered as on screen). Fields are named; each name stands for a column.
// Values come from Qt::EditRole, texts from Qt::DisplayRole, alignment from
// Qt::TextAlignmentRole of the first row (numbers right when the model says
// nothing). first() fetches every row a lazy model holds back.
class ModelReportSource : public ReportSource
{
public:
    // Fields named by the columns' horizontal header texts.
    explicit ModelReportSource(QAbstractItemModel *model);
    // Fields named as given, for the columns given.
    ModelReportSource(QAbstractItemModel *model, const QList<QPair<QString, int>> &columns);

    void first() override;
    void next() override { ++m_row; }
    bool atEnd() const override;
    QVariant value(const QString &field) const override;
    QString text(const QString &field) const override;
    Qt::Alignment alignment(const QString &field) const override;
    int rowCount() const override;

private:
    int columnOf(const QString &field) const;

    QPointer<QAbstractItemModel> m_model;
    QHash<QString, int> m_columns;
    int m_row = 0;
};

// The alignment a value's type asks for: numbers and money right, the rest left.
Qt::Alignment alignmentForValue(const QVariant &value);
