/*
 * Builds the pick window: a combo of search fields, a search box and a grid bound to the row
 * source, with only the display fields shown as columns. Typing in the box or changing the search
 * field runs search, which scans the rows from the top and moves the grid's current row to the
 * first prefix match. Arrow and page keys in the box move that row as well. TDBLookupDialog opens
 * the source if needed, runs the form through the prompter and reads the key field's value at the
 * chosen row.
 */
#include "lookupdialog.h"

#include "book/errors.h"
#include "formhelpers.h"
#include "prompter.h"
#include "rowsource/rowsource.h"
#include "rowsourcemodel.h"
#include "zvrdbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLookupForm::TLookupForm(RowSource *source, const QStringList &displayFields, QWidget *parent)
    : QDialog(parent)
    , m_source(source)
{
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    dbg = new TZvrDBGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setFollowCursor(false);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->horizontalHeader()->setSectionsClickable(false);
    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto *searchGrid = new QGridLayout;
    searchGrid->addWidget(label(QStringLiteral("搜索(&S):"), cbFields), 0, 0);
    searchGrid->addWidget(cbFields, 0, 1);
    searchGrid->addWidget(label(QStringLiteral("值(&V):"), edtValue), 1, 0);
    searchGrid->addWidget(edtValue, 1, 1);
    searchGrid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchGrid);
    layout->addWidget(label(QStringLiteral("项目(&I):"), dbg));
    layout->addWidget(dbg, 1);
    layout->addLayout(buttons.layout);
    resize(420, 400);

    dbg->setRowSource(source);
    // Only the display fields the row source shows become columns.
    RowSourceModel *model = dbg->rowSourceModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->fieldAt(c)->name();
        // Names match without regard to case, so "spell" in the display fields shows a column
        // named "Spell".
        const bool listed = std::any_of(displayFields.begin(), displayFields.end(), [&](const QString &f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        dbg->setColumnHidden(c, !listed);
    }
    // The few shown columns share the grid's width.
    dbg->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    int spell = -1;
    for (const QString &name : displayFields) {
        // A display field the source lacks still gets a combo entry under its own name, with a
        // null search field, so combo indexes and m_searchFields stay aligned; search does nothing
        // on such an entry.
        Field *field = source ? source->findField(name) : nullptr;
        if (field)
            m_searchFields.append(field);
        else
            m_searchFields.append(nullptr);
        cbFields->addItem(field ? field->displayLabel() : name);
        // The first field named Spell, in any case, becomes the starting search field; without one
        // the first entry is used. For example, "Name;Spell" starts on index 1.
        if (name.compare(QLatin1String("Spell"), Qt::CaseInsensitive) == 0 && spell < 0)
            spell = cbFields->count() - 1;
    }
    cbFields->setCurrentIndex(spell >= 0 ? spell : 0);

    connect(edtValue, &QLineEdit::textChanged, this, [this] { search(); });
    connect(cbFields, &QComboBox::currentIndexChanged, this, [this] { search(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { confirm(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbg, &TZvrDBGrid::editRequested, this, [this] { confirm(); });
    edtValue->installEventFilter(this);
    edtValue->setFocus();

    // Starts on the source's current row, so the grid opens where the shared cursor already is.
    if (source && source->isOpen())
        setChosenRow(source->currentRow());
}

int TLookupForm::chosenRow() const
{
    const QModelIndex current = dbg->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TLookupForm::setChosenRow(int row)
{
    RowSourceModel *model = dbg->rowSourceModel();
    if (model->rowCount() == 0)
        return;
    // The row is clamped into range: with 5 rows, 7 becomes 4 and -3 becomes 0. An empty model has
    // already returned.
    row = qBound(0, row, model->rowCount() - 1);
    int column = 0;
    // The current index goes on the first visible column, or on the last column when all are
    // hidden.
    while (column < model->columnCount() - 1 && dbg->isColumnHidden(column))
        ++column;
    const QModelIndex index = model->index(row, column);
    dbg->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dbg->scrollTo(index);
}

void TLookupForm::search()
{
    const int which = cbFields->currentIndex();
    const Field *field = which >= 0 && which < m_searchFields.size() ? m_searchFields[which] : nullptr;
    const QString text = edtValue->text();
    if (!field || !m_source || !m_source->isOpen() || text.isEmpty())
        return;
    // Rows still being read in chunks are fetched in full, so the scan covers every row.
    if (m_source->isReading())
        m_source->fetchAll();
    const int rows = m_source->recordCount();
    // The first match from the top wins; the comparison uses the shown text of the field, not its
    // raw value.
    for (int row = 0; row < rows; ++row) {
        if (m_source->displayTextAt(row, *field).startsWith(text, Qt::CaseInsensitive)) {
            setChosenRow(row);
            return;
        }
    }
}

void TLookupForm::confirm()
{
    // With an empty or closed source, or with no chosen row (-1), the window stays open.
    if (!m_source || !m_source->isOpen() || m_source->isEmpty() || chosenRow() < 0)
        return;
    accept();
}

// Page and arrow keys in the search box move the chosen row and still reach the box.
bool TLookupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtValue && event->type() == QEvent::KeyPress) {
        int by = 0;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_PageUp:
            by = -10;
            break;
        case Qt::Key_PageDown:
            by = 10;
            break;
        case Qt::Key_Up:
            by = -1;
            break;
        case Qt::Key_Down:
            by = 1;
            break;
        default:
            break;
        }
        if (by != 0)
            setChosenRow(qMax(0, chosenRow()) + (chosenRow() < 0 && by > 0 ? 0 : by));
    }
    return QDialog::eventFilter(watched, event);
}

TDBLookupDialog::TDBLookupDialog(QObject *parent)
    : QObject(parent)
{
}

bool TDBLookupDialog::Execute(QWidget *parent)
{
    // A closed source is opened so the form has rows to show, and it is left open afterwards.
    if (m_source && !m_source->isOpen())
        m_source->open();
    // Empty parts from ";;" or a trailing ";" are dropped.
    TLookupForm form(m_source, m_displayFields.split(u';', Qt::SkipEmptyParts), parent);
    form.setWindowTitle(m_caption);
    if (Prompter::instance().exec(&form) != QDialog::Accepted)
        return false;
    const int row = form.chosenRow();
    if (!m_source || row < 0)
        return false;
    // KeyFields is looked up as a single field name. KeyValue changes only on this path, so Cancel
    // or the lack of a row keeps the previous value.
    m_keyValue = m_source->valueAt(row, m_source->field(m_keyFields));
    return true;
}
