/*
 * Data-aware controls that show and edit one field of a row source's current row, each through its
 * own FieldLink. The link reads the value or display text (nothing without an open source and a
 * current row), writes by putting a browsed row into edit, and runs its control's refresh when a
 * change covers the current row. Each refresh shows the value with signals blocked, so showing
 * never writes back; the user's typing, choices, clicks and date changes write through the link.
 * Lookups fill from a second row source, optionally in pinyin order with type-to-find.
 */
#include "dbcontrols.h"

#include "rowsource/field.h"
#include "rowsource/rowsource.h"
#include "book/bookfile.h"
#include "book/datetext.h"
#include "book/errors.h"
#include "fieldformat.h"
#include "guarded.h"
#include "lookupdialog.h"
#include "prompter.h"
#include "textlimit.h"

#include <QApplication>
#include <QBuffer>
#include <QCollator>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

FieldLink::FieldLink(RowSource *source, const QString &fieldName, std::function<void()> refresh)
    : m_fieldName(fieldName)
    , m_refresh(std::move(refresh))
{
    setRowSource(source);
}

QVariant FieldLink::value() const
{
    RowSource *source = rowSource();
    // No row source, a closed one or no current row (e.g. an empty result) gives an invalid
    // QVariant, which the controls show as blank.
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
    // A write to a missing or closed row source is dropped without an error.
    if (!source || !source->isOpen())
        return;
    // m_writing is set only for the span of the write and reset on both paths, so an exception
    // cannot leave it set.
    m_writing = true;
    try {
        // A browsed row is put into edit first; in any other state the value is set as it is.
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
    // Also read-only with no row source, a closed one or a missing field, so a control made before
    // its row source opens starts read-only.
    return !source || !source->isOpen() || !field || field->isReadOnly();
}

int FieldLink::size() const
{
    RowSource *source = rowSource();
    const Field *field = source ? source->findField(m_fieldName) : nullptr;
    // An unknown field gives 0, the value refresh passes to TextLimit for no limit.
    return field ? field->size() : 0;
}

void FieldLink::rowsChanged(int first, int last)
{
    const int current = rowSource() ? rowSource()->currentRow() : -1;
    // Only a change that covers the current row refreshes the control; e.g. rows 5 to 9 changed
    // with the current row 3 leave it alone.
    if (current >= first && current <= last)
        refresh();
}

DBEdit::DBEdit(RowSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    // Whether the field holds text is asked when the user types, not here: a
    // field declared without a type takes its column's type when its row
    // source opens, which may be after the edit was made.
    //
    // A number is read when the edit is left: "1." or "-" on the way to a
    // number are no errors. A value that is no number is refused and the
    // edit shows the field's value again.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Text fields are written as typed (textEdited), so this handles only other fields; an
        // unmodified edit was left without typing.
        if (holdsText() || !isModified())
            return;
        // Cleared before the write so that the next editingFinished (Enter and then leaving the
        // edit each emit one) does not write the same text again, also after a failed write.
        setModified(false);
        try {
            // Blank text stores null; otherwise the trimmed text is written, e.g. " 12.5 " as
            // "12.5".
            m_link.write(text().trimmed().isEmpty() ? QVariant() : QVariant(text().trimmed()));
        } catch (const std::exception &error) {
            // A refused value: the edit shows the field's value again before the message.
            refresh();
            ZavoraApplication::showError(error);
        }
    });
    connect(this, &QLineEdit::textEdited, this, guarded([this](const QString &text) {
        // Each keystroke of a text field goes straight into the row; emptied text stores null
        // rather than an empty string.
        if (holdsText())
            m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
    }));
    refresh();
}

bool DBEdit::holdsText() const
{
    RowSource *source = m_link.rowSource();
    const Field *field = source ? source->findField(m_link.fieldName()) : nullptr;
    // Without a field found, the edit is treated as text, so typing is written at once.
    return !field || isTextType(field->type());
}

void DBEdit::setDisplayFormat(DisplayFormat format)
{
    m_format = format;
    refresh();
}

void DBEdit::refresh()
{
    // Blocked so that showing the value reaches nothing connected to the edit's signals.
    const QSignalBlocker blocker(this);
    RowSource *source = m_link.rowSource();
    const Field *field = source ? source->findField(m_link.fieldName()) : nullptr;
    // The field's value is shown whole, also one longer than the width (from
    // elsewhere): the limit applies to what is typed.
    TextLimit::apply(this, 0);
    // With a display format set, the raw value is formatted by the field's type; otherwise the row
    // source's display text is shown.
    setText(m_format && field ? formatValue(field->type(), *m_format, m_link.value()) : m_link.displayText());
    setReadOnly(m_link.isReadOnly());
    // The typing limit is set after the text and only for text fields; other fields get no width
    // limit.
    TextLimit::apply(this, holdsText() ? m_link.size() : 0);
    if (field)
        setAlignment(fieldAlignment(*field));
}

DBMemo::DBMemo(RowSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    connect(this, &QPlainTextEdit::textChanged, this, guarded([this] {
        // A memo with a width stops at it, as a one-line edit does.
        if (TextLimit::enforce(this, m_link.size()))
            return; // the cut text comes back through textChanged
        const QString text = toPlainText();
        // Compared with the field's text so that text already equal to the field's writes nothing
        // and does not put the row into edit.
        if (text != m_link.displayText())
            m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
    }));
    refresh();
}

void DBMemo::refresh()
{
    const QString text = m_link.displayText();
    // setPlainText runs only when the text differs, because it moves the cursor to the start and
    // clears the undo history while the user types.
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
    // activated comes only from a user's choice, not from setCurrentIndex, so refresh's selection
    // writes nothing; the item's data is the list key.
    connect(this, &QComboBox::activated, this, guarded([this](int index) { m_link.write(itemData(index)); }));
    fillItems();
}

namespace {
// The item role that keeps a name's spell code for typing to find it.
constexpr int SpellRole = Qt::UserRole + 1;
} // namespace

void DBLookupComboBox::fillItems()
{
    // Signals are blocked while the items are rebuilt, so clearing and adding count as no choice.
    const QSignalBlocker blocker(this);
    clear();
    // A closed list row source is opened here and left open.
    if (!m_listSource->isOpen())
        m_listSource->open();
    const Field &key = m_listSource->field(m_listKeyField);
    const Field &shown = m_listSource->field(m_listField);
    const Field *spell = m_spellField.isEmpty() ? nullptr : m_listSource->findField(m_spellField);
    const int rowCount = m_listSource->recordCount();
    std::vector<int> rows(static_cast<size_t>(rowCount));
    // rows holds the display order as row numbers 0 to n-1 and names holds the texts by row
    // number, so sorting rows keeps each name with its key.
    std::iota(rows.begin(), rows.end(), 0);
    QStringList names;
    names.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row)
        names << m_listSource->displayTextAt(row, shown);
    if (!m_spellField.isEmpty()) {
        // Pinyin order, as Chinese readers look names up.
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(rowCount));
        for (const QString &name : std::as_const(names))
            keys.push_back(collator.sortKey(name));
        // Sort keys are made once per name; stable_sort keeps equal names in their list order.
        // E.g. 张, 李, 王 at rows 0, 1, 2 sort to rows 1, 2, 0 (li, wang, zhang).
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    }
    for (int row : rows) {
        // Each item's text is its name and its data the key value; the spell text goes under
        // SpellRole for typeToFind.
        addItem(names.at(row), m_listSource->valueAt(row, key));
        if (spell)
            setItemData(count() - 1, m_listSource->displayTextAt(row, *spell), SpellRole);
    }
    // refresh then selects the item of the current key among the new items.
    refresh();
}

void DBLookupComboBox::setNameOrder(const QString &spellField)
{
    m_spellField = spellField;
    // Enabled so that characters typed through an input method reach inputMethodEvent on this
    // combo.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    fillItems();
}

bool DBLookupComboBox::typeToFind(const QString &typed)
{
    // Keys typed within the keyboard input interval of the last extend the search text; a longer
    // pause starts a new one. E.g. "z" then "h" quickly searches "zh"; "h" after a pause searches
    // "h".
    if (m_typedTimer.isValid() && m_typedTimer.elapsed() <= QApplication::keyboardInputInterval())
        m_typed += typed;
    else
        m_typed = typed;
    m_typedTimer.start();
    for (int i = 0; i < count(); ++i) {
        // The first item, in display order, whose name or spell code starts with the text wins,
        // ignoring case.
        if (itemText(i).startsWith(m_typed, Qt::CaseInsensitive)
            || itemData(i, SpellRole).toString().startsWith(m_typed, Qt::CaseInsensitive)) {
            // Only a different item is written, so retyping the current name does not put the row
            // into edit.
            if (i != currentIndex()) {
                setCurrentIndex(i);
                m_link.write(itemData(i));
            }
            return true;
        }
    }
    // No match: the selection and the key stay as they were.
    return false;
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Only printable non-space characters without Ctrl or Alt, on an editable combo in name order,
    // are search text; arrows, space and shortcuts keep the combo's own handling.
    if (!m_spellField.isEmpty() && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !m_link.isReadOnly()) {
        typeToFind(text);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Characters typed through an input method arrive whole here.
    if (!m_spellField.isEmpty() && !event->commitString().isEmpty() && !m_link.isReadOnly()) {
        typeToFind(event->commitString());
        event->accept();
        return;
    }
    QComboBox::inputMethodEvent(event);
}

void DBLookupComboBox::refresh()
{
    const QSignalBlocker blocker(this);
    const QVariant key = m_link.value();
    // findData gives -1 for a key not in the list, so an unknown or null key shows no item.
    setCurrentIndex(key.isValid() ? findData(key) : -1);
    // Disabled rather than read-only, as a combo box has no read-only state.
    setEnabled(!m_link.isReadOnly());
}

// ---- Dates

DBDateEdit::DBDateEdit(RowSource *source, const QString &fieldName, QWidget *parent)
    : DateEdit(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    // Only a DateTime field whose display format is not Day keeps its time; a Date field, or a
    // DateTime shown by day, uses the date format and writes a QDate.
    const Field *field = source ? source->findField(fieldName) : nullptr;
    // A date-time that holds whole days (sales) is edited as a date and stored at midnight.
    m_withTime = field && field->type() == FieldType::DateTime && field->displayFormat() != DisplayFormat::Day;
    setDisplayFormat(m_withTime ? DateText::dateTimeFormat() : DateText::dateFormat());
    // A change from the calendar or the arrow keys is written at once; refresh blocks this signal
    // while it shows a value.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, guarded([this] { writeValue(); }));
    // A typed date goes into the row as soon as the text is one, so that a
    // save by a shortcut, which leaves the focus here, keeps it too.
    connect(lineEdit(), &QLineEdit::textEdited, this, guarded([this] {
        if (const auto typed = typedValue()) {
            // The field's value before the first date of this typing is kept once, so that
            // refuseTyped can put it back if the finished text is refused.
            if (!m_beforeTyping)
                m_beforeTyping = m_link.value();
            write(*typed);
        }
    }));
    refresh();
}

void DBDateEdit::refuseTyped()
{
    // exchange clears the saved value as it is written back, so a second refusal writes nothing.
    if (m_beforeTyping)
        m_link.write(*std::exchange(m_beforeTyping, std::nullopt));
}

void DBDateEdit::write(const QDateTime &value)
{
    // A date-only field gets a QDate, dropping whatever time the edit holds.
    if (m_withTime)
        m_link.write(value);
    else
        m_link.write(value.date());
}

void DBDateEdit::writeValue()
{
    // A value set in the edit ends the blank state, so textFromDateTime shows it again.
    m_blank = false;
    write(dateTime());
    update();
}

void DBDateEdit::takeTyped(const QDateTime &value)
{
    // The typed date is taken, so there is nothing left to restore.
    m_beforeTyping.reset();
    {
        // Blocked so that dateTimeChanged does not write; writeValue then writes once, also when
        // the value equals the old one and no change signal would come.
        const QSignalBlocker blocker(this);
        m_blank = false;
        setDateTime(value);
    }
    writeValue();
}

void DBDateEdit::takeEmpty()
{
    m_beforeTyping.reset();
    // Null is stored; m_blank makes the text empty while the edit still holds some date.
    m_link.write(QVariant());
    m_blank = true;
    lineEdit()->setText(QString());
}

QString DBDateEdit::textFromDateTime(const QDateTime &dateTime) const
{
    // While blank, any date shows as empty text, so isTextTyped takes an empty text as not typed.
    return m_blank ? QString() : DateEdit::textFromDateTime(dateTime);
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete or Backspace over the whole text empties the field.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly()
        && lineEdit()->selectedText() == lineEdit()->text()) {
        // Returns without the base handling, which would delete only the selected text.
        takeEmpty();
        return;
    }
    DateEdit::keyPressEvent(event);
}

void DBDateEdit::refresh()
{
    // Shown afresh (another row, a value written elsewhere): what was typed is gone.
    m_beforeTyping.reset();
    const QSignalBlocker blocker(this);
    const QVariant value = m_link.value();
    // An invalid or null value is blank.
    m_blank = !value.isValid() || value.isNull();
    if (!m_blank) {
        if (m_withTime)
            setDateTime(value.toDateTime());
        else
            setDate(value.toDate());
    } else {
        // A blank field still gives the edit today's date at midnight, where the calendar opens
        // and stepping starts; signals are blocked, so nothing is written.
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
    // The text is set last, as setDate and setDateTime put in text of their own.
    lineEdit()->setText(m_blank ? QString() : textFromDateTime(dateTime()));
    setReadOnly(m_link.isReadOnly());
}

// ---- Yes/no

DBCheckBox::DBCheckBox(RowSource *source, const QString &fieldName, const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    // clicked comes only from the user, so refresh's setChecked writes nothing; the state is
    // written as a bool.
    connect(this, &QCheckBox::clicked, this, guarded([this](bool checked) { m_link.write(checked); }));
    refresh();
}

void DBCheckBox::refresh()
{
    const QSignalBlocker blocker(this);
    // An invalid or null value shows unchecked.
    setChecked(m_link.value().toBool());
    setEnabled(!m_link.isReadOnly());
}

// ---- Lookup with the pick button

DBLookupEdit::DBLookupEdit(RowSource *source, const QString &keyFieldName, RowSource *listSource,
                           const QString &listKeyField, const QString &listField, const QString &searchFields,
                           QWidget *parent)
    : QWidget(parent)
    , m_combo(new DBLookupComboBox(source, keyFieldName, listSource, listKeyField, listField, this))
    , m_source(source)
    , m_keyFieldName(keyFieldName)
    , m_listSource(listSource)
    , m_listKeyField(listKeyField)
    , m_searchFields(searchFields)
{
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    button->setObjectName(QStringLiteral("btnPick"));
    m_pick = button;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_pick);
    // Focus given to this widget goes to the combo.
    setFocusProxy(m_combo);
    connect(m_pick, &QAbstractButton::clicked, this, guarded([this] { pick(); }));
    // Names (not dictionary entries, which keep their own order) are listed in
    // pinyin order and found by typing their spell code or their characters.
    if (listField == QLatin1String("Name") && searchFields.split(u';').contains(QLatin1String("Spell")))
        m_combo->setNameOrder(QStringLiteral("Spell"));
}

bool DBLookupEdit::pick()
{
    TDBLookupDialog dialog;
    dialog.setDataSource(m_listSource);
    dialog.setDisplayFields(m_searchFields);
    dialog.setKeyFields(m_listKeyField);
    // Cancelling the lookup dialog returns false and changes nothing.
    if (!dialog.Execute(window()))
        return false;
    // The key is written into the row directly, putting a browsed row into edit first as
    // FieldLink::write does.
    if (m_source->state() == RowSourceState::Browse)
        m_source->edit();
    m_source->setValue(m_keyFieldName, dialog.KeyValue());
    return true;
}

// ---- Pictures

DBImage::DBImage(RowSource *source, const QString &fieldName, QWidget *parent)
    : QLabel(parent)
    , m_link(source, fieldName, [this] { refresh(); })
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(64, 64);
    refresh();
}

void DBImage::refresh()
{
    // Cleared first, so an empty value or bytes that are no picture show nothing rather than the
    // previous row's picture.
    m_picture = QPixmap();
    const QByteArray bytes = m_link.value().toByteArray();
    if (!bytes.isEmpty())
        m_picture.loadFromData(bytes);
    if (m_picture.isNull())
        setPixmap(QPixmap());
    else
        setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void DBImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!m_picture.isNull())
        setPixmap(m_picture.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void DBImage::loadFromFile(const QString &path)
{
    BookFile::refuseOpenBookFile(path, QStringLiteral("图片文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZavoraError(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QPixmap check;
    // The bytes are decoded once as a check, so a file that is no picture is refused and the field
    // keeps its value; the file's own bytes are stored, not a re-encoded copy.
    if (!check.loadFromData(bytes))
        throw ZavoraError(QStringLiteral("“%1”不是可以识别的图片文件。").arg(path));
    m_link.write(bytes);
    refresh();
}

void DBImage::pasteFromClipboard()
{
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        throw ZavoraError(QStringLiteral("剪贴板中没有图片。请先复制一张图片，再粘贴。"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The clipboard image is stored as PNG bytes, the same kind of value a loaded file gives.
    image.save(&buffer, "PNG");
    m_link.write(bytes);
    refresh();
}

void DBImage::clearPicture()
{
    m_link.write(QVariant());
    refresh();
}

void DBImage::contextMenuEvent(QContextMenuEvent *event)
{
    // A read-only field gets no menu.
    if (m_link.isReadOnly())
        return;
    QMenu menu(this);
    QAction *load = menu.addAction(QStringLiteral("从文件载入图片(&L)..."));
    QAction *clear = menu.addAction(QStringLiteral("清除图片(&C)"));
    clear->setEnabled(!m_picture.isNull());
    // exec gives null when the menu closes without a choice, which matches neither action.
    QAction *chosen = menu.exec(event->globalPos());
    // Errors are shown here, since no caller of this event can take them.
    try {
        if (chosen == load) {
            const QString path = Prompter::instance().openFileName(
                this, QStringLiteral("载入图片"), QString(),
                QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
            if (!path.isEmpty())
                loadFromFile(path);
        } else if (chosen == clear) {
            clearPicture();
        }
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
    }
}
