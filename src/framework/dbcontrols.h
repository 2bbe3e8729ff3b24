#pragma once

#include "dateedit.h"
#include "rowsource/field.h"
#include "rowsource/rowsourcelink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <optional>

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

// A one-line edit of a text, number or money field (numbers right-aligned).
// What is typed is read as the field's type; a value that is no number for a
// number field is refused with the data layer's message and the field keeps its value.
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    DBEdit(RowSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // Shows the value in `format` rather than the field's own (the sales
    // windows' amounts carry the yuan sign); what is typed is read as before.
    void setDisplayFormat(DisplayFormat format);

private:
    void refresh();
    // The field is text (written as typed) rather than a number (read when the edit is left).
    bool holdsText() const;
    FieldLink m_link;
    std::optional<DisplayFormat> m_format;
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
    // Lists the names in pinyin order and lets typing find one: the letters of
    // its spell code (`spellField` of the list source) or the characters it
    // begins with, typed within the keyboard interval of each other.
    void setNameOrder(const QString &spellField);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void refresh();
    // Moves to the first item that `typed` (with what was typed just before) finds.
    bool typeToFind(const QString &typed);
    FieldLink m_link;
    RowSource *m_listSource;
    QString m_listKeyField;
    QString m_listField;
    QString m_spellField;
    QString m_typed;
    QElapsedTimer m_typedTimer;
    bool m_filling = false;
};

// A date or date-time field: a date edit with a drop-down calendar that takes
// typed dates (see DateEdit). An empty field shows blank; clearing the text
// (Delete on all of it) empties the field. A typed date is written as soon as
// the text is one, and shown in the field's form when the edit is left; a
// refused text puts back the value the field had before it was typed.
class DBDateEdit : public DateEdit
{
    Q_OBJECT

public:
    DBDateEdit(RowSource *source, const QString &fieldName, QWidget *parent = nullptr);
    // Whether the field is empty (the edit then shows no date).
    bool isBlank() const { return m_blank; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QString textFromDateTime(const QDateTime &dateTime) const override;
    void takeTyped(const QDateTime &value) override;
    void takeEmpty() override;
    void refuseTyped() override;

private:
    void refresh();
    void writeValue();
    void write(const QDateTime &value);
    FieldLink m_link;
    // The field's value before the text being typed was written into it.
    std::optional<QVariant> m_beforeTyping;
    bool m_withTime = false;
    bool m_blank = true;
};

// A yes/no field as a check box.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    DBCheckBox(RowSource *source, const QString &fieldName, const QString &text, QWidget *parent = nullptr);

private:
    void refresh();
    FieldLink m_link;
};

// A lookup combo box with a "..." button beside it that runs the lookup
// dialog on the list source, searching by `searchFields` ("Name;Spell"). The
// chosen key is written into the bound key field (the row goes into edit).
class DBLookupEdit : public QWidget
{
    Q_OBJECT

public:
    DBLookupEdit(RowSource *source, const QString &keyFieldName, RowSource *listSource,
                 const QString &listKeyField, const QString &listField, const QString &searchFields,
                 QWidget *parent = nullptr);

    DBLookupComboBox *comboBox() const { return m_combo; }
    QAbstractButton *pickButton() const { return m_pick; }
    // Runs the lookup dialog; true when a row was picked and written.
    bool pick();

private:
    DBLookupComboBox *m_combo;
    QAbstractButton *m_pick;
    RowSource *m_source;
    QString m_keyFieldName;
    RowSource *m_listSource;
    QString m_listKeyField;
    QString m_searchFields;
};

// A picture field: shows the picture scaled into the box; its context menu
// loads one from a file or clears it.
class DBImage : public QLabel
{
    Q_OBJECT

public:
    DBImage(RowSource *source, const QString &fieldName, QWidget *parent = nullptr);

    // Reads a picture file into the field; throws ZavoraError when it is no picture.
    void loadFromFile(const QString &path);
    // Puts the clipboard's picture into the field (stored as PNG); throws
    // ZavoraError when the clipboard holds no picture.
    void pasteFromClipboard();
    void clearPicture();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    FieldLink m_link;
    QPixmap m_picture;
};
