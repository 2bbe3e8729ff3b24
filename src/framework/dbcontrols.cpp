#include "dbcontrols.h"

#include "rowsource/field.h"
#include "rowsource/rowsource.h"
#include "guarded.h"

#include <QSignalBlocker>

FieldLink::FieldLink(RowSource *source, const QString &fieldName, std::function<void()> refresh)
    : m_fieldName(fieldName)
    , m_refresh(std::move(refresh))
{
    setRowSource(source);
}

QVariant FieldLink::value() const
{
    RowSource *source = rowSource();
    if (!source || !source->isOpen() || source->currentRow() < 0)
        return QVariant();
    return source->value(m_fieldName);
}

QString FieldLink::displayText() const
{
    RowSource *source = rowSource();
    if (!source || !source->isOpen() || source->currentRow() < 0)
        return QString();
    return source->displayText(m_fieldName);
}

void FieldLink::write(const QVariant &value)
{
    RowSource *source = rowSource();
    if (!source || !source->isOpen())
        return;
    m_writing = true;
    try {
        if (source->state() == RowSourceState::Browse)
            source->edit();
        source->setValue(m_fieldName, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

bool FieldLink::isReadOnly() const
{
    RowSource *source = rowSource();
    const Field *field = source ? source->findField(m_fieldName) : nullptr;
    return !source || !source->isOpen() || !field || field->isReadOnly();
}

int FieldLink::size() const
{
    RowSource *source = rowSource();
    const Field *field = source ? source->findField(m_fieldName) : nullptr;
    return field ? field->size() : 0;
}

void FieldLink::rowsChanged(int first, int last)
{
    const int current = rowSource() ? rowSource()->currentRow() : -1;
    if (current >= first && current <= last)
        refresh();
}

DBEdit::DBEdit(RowSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    connect(this, &QLineEdit::textEdited, this, guarded([this](const QString &text) {
        m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
    }));
    refresh();
}

void DBEdit::refresh()
{
    const QSignalBlocker blocker(this);
    setText(m_link.displayText());
    setReadOnly(m_link.isReadOnly());
    if (m_link.size() > 0)
        setMaxLength(m_link.size());
}

DBMemo::DBMemo(RowSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    connect(this, &QPlainTextEdit::textChanged, this, guarded([this] {
        const QString text = toPlainText();
        if (text != m_link.displayText())
            m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
    }));
    refresh();
}

void DBMemo::refresh()
{
    const QString text = m_link.displayText();
    if (text != toPlainText()) {
        const QSignalBlocker blocker(this);
        setPlainText(text);
    }
    setReadOnly(m_link.isReadOnly());
}

DBLookupComboBox::DBLookupComboBox(RowSource *source, const QString &keyFieldName,
                                   RowSource *listSource, const QString &listKeyField,
                                   const QString &listField, QWidget *parent)
    : QComboBox(parent)
    , m_link(source, keyFieldName, [this] { refresh(); })
    , m_listSource(listSource)
    , m_listKeyField(listKeyField)
    , m_listField(listField)
{
    connect(this, &QComboBox::activated, this, guarded([this](int index) { m_link.write(itemData(index)); }));
    fillItems();
}

void DBLookupComboBox::fillItems()
{
    const QSignalBlocker blocker(this);
    clear();
    if (!m_listSource->isOpen())
        m_listSource->open();
    const Field &key = m_listSource->field(m_listKeyField);
    const Field &shown = m_listSource->field(m_listField);
    for (int row = 0; row < m_listSource->recordCount(); ++row)
        addItem(m_listSource->displayTextAt(row, shown), m_listSource->valueAt(row, key));
    refresh();
}

void DBLookupComboBox::refresh()
{
    const QSignalBlocker blocker(this);
    const QVariant key = m_link.value();
    setCurrentIndex(key.isValid() ? findData(key) : -1);
    setEnabled(!m_link.isReadOnly());
}
