#include "gridbrowseform.h"

#include "guarded.h"
#include "prompter.h"
#include "rowsource/rowsource.h"
#include "rowsourcemodel.h"
#include "zvrdbgrid.h"

#include <QAction>
#include <QVBoxLayout>

TZavoraGridBrowseForm::TZavoraGridBrowseForm(QWidget *parent)
    : TZavoraBrowseForm(parent)
    , m_grid(new TZvrDBGrid(this))
{
    m_grid->setObjectName(QStringLiteral("Grid"));
    clientLayout()->addWidget(m_grid);
    setFocusProxy(m_grid);

    action(QStringLiteral("atnDataRefresh"))->setText(QStringLiteral("刷新(&R)"));
    action(QStringLiteral("atnDataRefresh"))->setToolTip(QStringLiteral("刷新"));
    action(QStringLiteral("atnDataRefresh"))->setStatusTip(QStringLiteral("刷新"));
    action(QStringLiteral("atnDataRefresh"))->setIconText(QStringLiteral("刷新"));
    action(QStringLiteral("atnDataCustomView"))->setIconText(QStringLiteral("自定视图"));
    action(QStringLiteral("atnEditAdd"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    connect(m_grid, &TZvrDBGrid::selectionStateChanged, this, [this] { updateActions(); });
    connect(m_grid, &TZvrDBGrid::editRequested, this, guarded([this] {
        QAction *edit = action(QStringLiteral("atnEditEdit"));
        if (edit->isEnabled())
            edit->trigger();
    }));
    connect(m_grid, &TZvrDBGrid::addRequested, this, guarded([this] {
        QAction *add = action(QStringLiteral("atnEditAdd"));
        if (add->isEnabled())
            add->trigger();
    }));
}

// The grid leaves the row source first: what the base does on its way out
// (giving the row source its own filter back) must not repaint a grid whose
// window is half gone.
TZavoraGridBrowseForm::~TZavoraGridBrowseForm()
{
    m_grid->setRowSource(nullptr);
}

void TZavoraGridBrowseForm::setGridSource(RowSource *source)
{
    m_grid->setRowSource(source);
    setDataSource(source);
}

bool TZavoraGridBrowseForm::hasChosenRecord() const
{
    return m_grid->hasSelection();
}

void TZavoraGridBrowseForm::updateActions()
{
    TZavoraBrowseForm::updateActions();
}

// A Ctrl-click can leave the current row without its highlight: edit then
// opens the first highlighted row, as every action acts on what is highlighted.
void TZavoraGridBrowseForm::moveToChosenRecord()
{
    RowSource *source = DataSource();
    const QList<int> selected = m_grid->selectedRowPositions();
    if (!source || !source->isOpen() || selected.isEmpty() || m_grid->isCurrentRowSelected())
        return;
    source->setCurrentRow(selected.first());
}

void TZavoraGridBrowseForm::UpdateOnShow()
{
    TZavoraBrowseForm::UpdateOnShow();
    // A long list shows its first rows at once and reads the rest while the program answers.
    if (RowSource *source = DataSource(); source && !source->isOpen()) {
        source->open(RowSource::ReadMode::InChunks);
        // The window was activated before its rows were there.
        UpdateStatusBar();
    }
}

void TZavoraGridBrowseForm::Delete()
{
    RowSource *source = DataSource();
    if (!source || !source->isOpen() || source->isEmpty() || !m_grid->hasSelection())
        return;
    if (!Prompter::instance().question(this, QStringLiteral("删除"),
                                       QStringLiteral("确实要删除当前选择的记录吗？")))
        return;
    QList<int> storeRows;
    for (int row : m_grid->selectedRowPositions())
        storeRows.append(source->storeRow(row));
    try {
        deleteStoreRows(*source, storeRows);
    } catch (...) {
        updateActions();
        throw;
    }
    m_grid->clearSelection();
    updateActions();
}

QList<Field *> TZavoraGridBrowseForm::exportFields() const
{
    return m_grid->rowSourceModel()->columnFields();
}

void TZavoraGridBrowseForm::printList(bool preview)
{
    if (const GridPrintHook &hook = gridPrintHook()) {
        hook(m_grid, windowTitle(), preview, this);
        return;
    }
    Prompter::instance().information(this, QStringLiteral("Zavora"), QStringLiteral("打印功能尚未安装。"));
}
