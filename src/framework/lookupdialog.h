#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QVariant>

class Field;
class QComboBox;
class QLineEdit;
class QPushButton;
class RowSource;
class TZvrDBGrid;

// The pick window: a search field, the search text and a grid of the rows.
// It browses with a cursor of its own (the grid's current row): the row
// source it shows is shared with other windows and is never moved.
class TLookupForm : public QDialog
{
    Q_OBJECT

public:
    TLookupForm(RowSource *source, const QStringList &displayFields, QWidget *parent = nullptr);

    QComboBox *cbFields;
    QLineEdit *edtValue;
    TZvrDBGrid *dbg;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The row chosen in the grid (in the row source's order), -1 for none.
    int chosenRow() const;
    void setChosenRow(int row);
    // Goes to the first row whose search field begins with the search text
    // (Latin letters without regard to case); stays put when none does.
    void search();
    // Closes with OK when there is a row; does nothing otherwise.
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RowSource *m_source;
    QList<Field *> m_searchFields;
};

// Lets the user pick one record of a row source by name or spell code and
// returns its key (KeyValue). The row source is opened when closed but its
// cursor stays where it was.
class TDBLookupDialog : public QObject
{
    Q_OBJECT

public:
    explicit TDBLookupDialog(QObject *parent = nullptr);

    RowSource *DataSource() const { return m_source; }
    void setDataSource(RowSource *source) { m_source = source; }
    // "Name;Spell": the fields searched by and shown.
    const QString &DisplayFields() const { return m_displayFields; }
    void setDisplayFields(const QString &fields) { m_displayFields = fields; }
    const QString &KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &field) { m_keyFields = field; }
    const QVariant &KeyValue() const { return m_keyValue; }
    const QString &Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // True when a row was picked; KeyValue then holds its key. Cancel keeps KeyValue.
    bool Execute(QWidget *parent = nullptr);

private:
    QPointer<RowSource> m_source;
    QString m_displayFields;
    QString m_keyFields;
    QVariant m_keyValue;
    QString m_caption;
};
