/*
 * Keeps a combo box of procreation entries in step with the ProcreateID field of adsEmpProperties.
 * fillItems loads each row's Description and key from rmdSProcreates, refresh selects the item
 * whose key the field holds, and chosen writes the picked key back. The field link calls refresh
 * whenever the field changes. Both fillItems and refresh block the box's signals, so setting the
 * selection is never taken for a user's choice. The entry whose text is the find marker opens a
 * lookup over the whole SProcreates table instead of being written.
 */
#include "procreatecombobox.h"

#include "datamodule/zavoradata.h"
#include "guarded.h"
#include "lookupdialog.h"
#include "rowsource/field.h"

using namespace Qt::StringLiterals;

namespace {
const QString findEntry = u"<查找...>"_s;
}

ProcreateComboBox::ProcreateComboBox(TZavoraData &book, QWidget *parent)
    : QComboBox(parent)
    , m_data(book)
    , m_link(&book.adsEmpProperties, u"ProcreateID"_s, [this] { refresh(); })
{
    connect(this, &QComboBox::activated, this, guarded([this](int index) { chosen(index); }));
    fillItems();
}

void ProcreateComboBox::fillItems()
{
    const QSignalBlocker blocker(this);
    RowSource &list = m_data.rmdSProcreates;
    if (!list.isOpen())
        list.open();
    clear();
    // Cleared first, so a list without the marker leaves it invalid and chosen writes every key as
    // it is.
    m_findKey = QVariant();
    const Field &key = list.field(u"ProcreateID"_s);
    const Field &description = list.field(u"Description"_s);
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString text = list.displayTextAt(row, description);
        const QVariant value = list.valueAt(row, key);
        if (text == findEntry)
            m_findKey = value;
        addItem(text, value);
    }
    refresh();
}

void ProcreateComboBox::refresh()
{
    const QSignalBlocker blocker(this);
    const QVariant key = m_link.value();
    // An invalid key (the field holds nothing) leaves the index at -1, which clears the selection.
    int index = key.isValid() ? findData(key) : -1;
    if (index < 0 && key.isValid()) {
        // An entry the short list leaves out is shown by its name all the same.
        RowSource &list = m_data.rmdSProcreates;
        addItem(list.lookup(u"ProcreateID"_s, {key}, u"Description"_s).toString(), key);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void ProcreateComboBox::chosen(int index)
{
    const QVariant value = itemData(index);
    if (!m_findKey.isValid() || value != m_findKey) {
        m_link.write(value);
        return;
    }
    // The whole dictionary, not the list with its "<查找...>" entry.
    RowSource dictionary(u"SProcreates"_s);
    dictionary.setDatabase(m_data.connection());
    dictionary.setSql(u"SELECT ProcreateID, Description FROM SProcreates"_s);
    dictionary.addField(u"ProcreateID"_s, FieldType::Guid).setVisible(false);
    dictionary.addField(u"Description"_s, FieldType::Text).setDisplayLabel(u"生育状况"_s);
    dictionary.open();
    TDBLookupDialog lookup;
    lookup.setDataSource(&dictionary);
    lookup.setDisplayFields(u"Description"_s);
    lookup.setKeyFields(u"ProcreateID"_s);
    lookup.setCaption(u"生育状况"_s);
    if (lookup.Execute(window()))
        m_link.write(lookup.KeyValue());
    // Runs in both outcomes, so after a cancel the box shows the field's value again instead of
    // the marker entry.
    refresh();
}
