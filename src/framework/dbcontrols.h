#pragma once

#include "rowsource/rowsourcelink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

class RowSource;

// Controls bound to one field of a row source's current row. They show the
// field's value, follow the cursor, and write what the user types into the
// row: typing puts a browsing row source into edit (on an empty one that
// appends a row). Posting and cancelling belong to the window.

// Keeps a control in step with one field; the controls below hold one.
class FieldLink : public RowSourceLink
{
public:
    FieldLink(RowSource *source, const QString &fieldName, std::function<void()> refresh);

    const QString &fieldName() const { return m_fieldName; }
    // The field's value in the current row; invalid without a row.
    QVariant value() const;
    QString displayText() const;
    // Puts the row source into edit if needed and sets the field.
    void write(const QVariant &value);
    bool isReadOnly() const;
    int size() const;

    void activeChanged(bool) override { refresh(); }
    void reset() override { refresh(); }
    void rowsChanged(int first, int last) override;
    void currentChanged(int) override { refresh(); }
    void stateChanged(RowSourceState) override { refresh(); }

private:
    // The control's own write needs no echo: it would reset what is being typed.
    void refresh()
    {
        if (!m_writing)
            m_refresh();
    }

    QString m_fieldName;
    std::function<void()> m_refresh;
    bool m_writing = false;
};

// A one-line edit of a text or number field.
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    DBEdit(RowSource *source, const QString &fieldName, QWidget *parent = nullptr);

private:
    void refresh();
    FieldLink m_link;
};

// A multi-line edit of a memo field.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    DBMemo(RowSource *source, const QString &fieldName, QWidget *parent = nullptr);

private:
    void refresh();
    FieldLink m_link;
};

// A drop-down list of the rows of `listSource`, showing `listField` and
// writing its `listKeyField` into the bound key field.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    DBLookupComboBox(RowSource *source, const QString &keyFieldName, RowSource *listSource,
                     const QString &listKeyField, const QString &listField, QWidget *parent = nullptr);

    // Re-reads the items from the list source (it is opened when closed).
    void fillItems();

private:
    void refresh();
    FieldLink m_link;
    RowSource *m_listSource;
    QString m_listKeyField;
    QString m_listField;
    bool m_filling = false;
};
