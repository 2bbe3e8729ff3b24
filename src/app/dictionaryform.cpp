/*
 * Two dialogs for the book's dictionaries. TDictionaryContentForm shows the dictionary tables from
 * adsDictionaryTables on the left and, for the current table, its entries on the right, taken from
 * a DictionaryChanges object. Add, edit, delete and the move arrows all go through
 * DictionaryChanges, and accept calls its apply to write the changes to the book. A callback on
 * the tables' afterScroll loads the contents of each newly selected table, and the destructor
 * removes that callback before closing the source. TDictionaryEditForm is the small dialog for
 * adding or editing a row: a description and, for expense items only, a category list.
 */
#include "dictionaryform.h"

#include "formhelpers.h"
#include "guarded.h"
#include "prompter.h"
#include "textlimit.h"
#include "zvrdbgrid.h"
#include "datamodule/dictionarychanges.h"
#include "datamodule/zavoradata.h"
#include "rowsource/rowsource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- TDictionaryEditForm

TDictionaryEditForm::TDictionaryEditForm(QWidget *parent)
    : TCustomSaleForm(parent)
{
    setObjectName(u"DictionaryEditForm"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    lbDescription = new QLabel(u"内容(&C):"_s, this);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(u"edtDescription"_s);
    lbDescription->setBuddy(edtDescription);
    lbTypes = new QLabel(u"分类(&T):"_s, this);
    dblcbTypes = new QComboBox(this);
    dblcbTypes->setObjectName(u"dblcbTypes"_s);
    lbTypes->setBuddy(dblcbTypes);
    // The category row stays hidden unless showCategories is called.
    lbTypes->hide();
    dblcbTypes->hide();
    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    auto *fields = new QGridLayout;
    fields->addWidget(lbDescription, 0, 0);
    fields->addWidget(edtDescription, 0, 1);
    fields->addWidget(lbTypes, 1, 0);
    fields->addWidget(dblcbTypes, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons.layout);
    // The fixed size follows the layout, so showing the category row enlarges the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtDescription->setMinimumWidth(260);
    edtDescription->setFocus();

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDictionaryEditForm::showCategories(const RowSource &categories, const QVariant &current)
{
    dblcbTypes->clear();
    // The fields are looked up by name on the supplied row source, and their values are read row
    // by row through valueAt.
    const Field &key = categories.field(u"ExpenseTypeID"_s);
    const Field &description = categories.field(u"Description"_s);
    for (int row = 0; row < categories.recordCount(); ++row) {
        const QVariant id = categories.valueAt(row, key);
        // A category added in this window has no key before 确定 writes it.
        if (id.isValid())
            dblcbTypes->addItem(categories.displayTextAt(row, description), id);
    }
    // A current key that is not in the list, or an invalid one, leaves nothing selected, and
    // category() then returns an invalid QVariant.
    dblcbTypes->setCurrentIndex(current.isValid() ? dblcbTypes->findData(current) : -1);
    lbTypes->show();
    dblcbTypes->show();
}

QVariant TDictionaryEditForm::category() const
{
    return dblcbTypes->currentIndex() >= 0 ? dblcbTypes->currentData() : QVariant();
}

// ---- TDictionaryContentForm

TDictionaryContentForm::TDictionaryContentForm(TZavoraData &book, QWidget *parent)
    : TCustomSaleForm(parent)
    , m_data(book)
    , m_changes(std::make_unique<DictionaryChanges>(book.connection(),
                                                    [&book](const QString &text) { return book.MakeSpell(text); }))
{
    setObjectName(u"DictionaryContentForm"_s);
    setWindowTitle(u"字典内容"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *pages = new QTabWidget(this);
    auto *page = new QWidget;
    pages->addTab(page, u"字典"_s);

    dbgTables = new TFooterDBGrid(page);
    dbgTables->setObjectName(u"dbgTables"_s);
    dbgTables->setAutoFit(true);
    auto *tablesLabel = new QLabel(u"项目(&I):"_s, page);
    tablesLabel->setBuddy(dbgTables);
    dbgContents = new TFooterDBGrid(page);
    dbgContents->setObjectName(u"dbgContents"_s);
    dbgContents->setAutoFit(true);
    auto *contentsLabel = new QLabel(u"内容(&V):"_s, page);
    contentsLabel->setBuddy(dbgContents);

    // Without auto-default, a focused side button does not become the dialog's default button for
    // the Enter key.
    const auto button = [page](const QString &text, const char *name) {
        auto *b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button(u"添加(&A)..."_s, "btnAdd");
    btnEdit = button(u"修改(&E)..."_s, "btnEdit");
    btnDelete = button(u"删除(&D)"_s, "btnDelete");
    const auto arrow = [page](Qt::ArrowType type, const char *name, const QString &hint) {
        auto *b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setToolTip(hint);
        b->setAutoRaise(false);
        b->setMinimumSize(28, 28);
        return b;
    };
    bbtMoveUp = arrow(Qt::UpArrow, "bbtMoveUp", u"上移"_s);
    bbtMoveDown = arrow(Qt::DownArrow, "bbtMoveDown", u"下移"_s);

    auto *left = new QVBoxLayout;
    left->addWidget(tablesLabel);
    left->addWidget(dbgTables, 1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(contentsLabel);
    middle->addWidget(dbgContents, 1);
    auto *side = new QVBoxLayout;
    // A gap the height of the label lines the side buttons up with the top of the contents grid.
    side->addSpacing(contentsLabel->sizeHint().height());
    side->addWidget(btnAdd);
    side->addWidget(btnEdit);
    side->addWidget(btnDelete);
    side->addSpacing(16);
    auto *arrows = new QHBoxLayout;
    arrows->addStretch();
    arrows->addWidget(bbtMoveUp);
    arrows->addWidget(bbtMoveDown);
    arrows->addStretch();
    side->addLayout(arrows);
    side->addStretch();
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(left, 2);
    pageLayout->addLayout(middle, 3);
    pageLayout->addLayout(side);

    const OkCancelRow buttons = okCancelRow(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons.layout);
    resize(560, 420);

    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { addEntry(); }));
    connect(btnEdit, &QPushButton::clicked, this, guarded([this] { editEntry(); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { deleteEntry(); }));
    connect(bbtMoveUp, &QToolButton::clicked, this, guarded([this] { moveEntry(-1); }));
    connect(bbtMoveDown, &QToolButton::clicked, this, guarded([this] { moveEntry(1); }));
    connect(dbgContents, &TZvrDBGrid::editRequested, this, guarded([this] { editEntry(); }));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    RowSource &tables = m_data.adsDictionaryTables;
    // Closing and reopening reloads the list of dictionary tables each time the dialog opens.
    tables.close();
    tables.open();
    tables.field(u"Caption"_s).setDisplayLabel(u"名称"_s);
    dbgTables->setRowSource(&tables);
    // The returned handle is kept so the destructor can remove the callback; errors are shown here
    // because the row source calls this directly.
    m_scrollCallback = tables.events().afterScroll.add([this](RowSource &) {
        try {
            LoadDictionaryContents();
        } catch (const std::exception &error) {
            ZavoraApplication::showError(error);
        }
    });
    // first() may already fire afterScroll; the explicit load covers the case where it does not,
    // and the check in LoadDictionaryContents turns a second call into a no-op.
    tables.first();
    LoadDictionaryContents();
    dbgTables->selectRow(tables.currentRow());
}

TDictionaryContentForm::~TDictionaryContentForm()
{
    RowSource &tables = m_data.adsDictionaryTables;
    // The callback is removed first, so closing the source cannot call into a form that is being
    // destroyed, and the grids are detached before the close.
    tables.events().afterScroll.remove(m_scrollCallback);
    dbgContents->setRowSource(nullptr);
    dbgTables->setRowSource(nullptr);
    tables.close();
}

QString TDictionaryContentForm::tableName() const
{
    const RowSource &tables = m_data.adsDictionaryTables;
    // An empty name stands for no table, which happens when the list is closed or has no rows.
    return tables.isOpen() && !tables.isEmpty() ? tables.value(u"TableName"_s).toString() : QString();
}

QString TDictionaryContentForm::caption() const
{
    const RowSource &tables = m_data.adsDictionaryTables;
    return tables.isOpen() && !tables.isEmpty() ? tables.value(u"Caption"_s).toString() : QString();
}

void TDictionaryContentForm::LoadDictionaryContents()
{
    const QString table = tableName();
    // Nothing is reloaded when the table has not changed and its contents are already shown, or
    // when there is no table at all.
    if (table == m_loadedTable && (m_contents || table.isEmpty()))
        return;
    m_loadedTable = table;
    // The contents row source belongs to m_changes; the grid and this form only hold a pointer to
    // it.
    m_contents = table.isEmpty() ? nullptr : &m_changes->contents(table);
    dbgContents->setRowSource(m_contents);
    showCurrentEntry();
    updateButtons();
}

void TDictionaryContentForm::showCurrentEntry()
{
    if (m_contents && m_contents->currentRow() >= 0)
        dbgContents->selectRow(m_contents->currentRow());
}

void TDictionaryContentForm::updateButtons()
{
    // The move arrows are enabled only for tables that DictionaryChanges treats as ordered; add,
    // edit and delete are enabled whenever a table is shown.
    const bool ordered = m_contents && DictionaryChanges::isOrdered(*m_contents);
    btnAdd->setEnabled(m_contents != nullptr);
    btnEdit->setEnabled(m_contents != nullptr);
    btnDelete->setEnabled(m_contents != nullptr);
    bbtMoveUp->setEnabled(ordered);
    bbtMoveDown->setEnabled(ordered);
}

bool TDictionaryContentForm::runEditForm(TDictionaryEditForm &form, bool adding)
{
    form.setWindowTitle((adding ? u"添加"_s : u"修改"_s) + caption() + u"项目内容"_s);
    // The description box is limited to the field's size, but only when that size is positive.
    if (const Field *description = m_contents->findField(u"Description"_s); description && description->size() > 0)
        TextLimit::apply(form.edtDescription, description->size());
    // Categories appear only for expense items: a new entry starts with none selected, while an
    // edited one shows the row's ExpenseTypeID.
    if (DictionaryChanges::isExpenseItems(tableName()))
        form.showCategories(m_changes->expenseTypes(),
                            adding ? QVariant() : m_contents->value(u"ExpenseTypeID"_s));
    if (!adding) {
        form.edtDescription->setText(m_contents->value(u"Description"_s).toString());
        form.edtDescription->selectAll();
    }
    return Prompter::instance().exec(&form) == ModalResult::Ok;
}

void TDictionaryContentForm::addEntry()
{
    if (!m_contents)
        return;
    TDictionaryEditForm form(this);
    if (!runEditForm(form, true))
        return;
    m_changes->add(*m_contents, form.edtDescription->text(), form.category());
    showCurrentEntry();
}

void TDictionaryContentForm::editEntry()
{
    // Editing needs a current row, so an empty table does nothing.
    if (!m_contents || m_contents->isEmpty())
        return;
    TDictionaryEditForm form(this);
    if (!runEditForm(form, false))
        return;
    m_changes->edit(*m_contents, form.edtDescription->text(), form.category());
    showCurrentEntry();
}

void TDictionaryContentForm::deleteEntry()
{
    if (!m_contents)
        return;
    m_changes->remove(*m_contents);
    showCurrentEntry();
}

void TDictionaryContentForm::moveEntry(int delta)
{
    if (!m_contents)
        return;
    m_changes->move(*m_contents, delta);
    showCurrentEntry();
}

void TDictionaryContentForm::accept()
{
    try {
        // If writing fails, the message is shown and the dialog stays open with the edits still in
        // place.
        m_changes->apply();
    } catch (const std::exception &error) {
        ZavoraApplication::showError(error);
        return;
    }
    TCustomSaleForm::accept();
}

bool OpenDictionaryEditor(TZavoraData &data, QWidget *parent)
{
    // The form lives on the stack, so its destructor detaches the grids and closes the table list
    // once the modal run ends.
    TDictionaryContentForm form(data, parent);
    return ShowModalForm(&form);
}
