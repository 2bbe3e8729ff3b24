#pragma once

#include "customsaleform.h"
#include "rowsource/rowsourcelink.h"

#include <QHash>
#include <QPointer>

#include <functional>

class Field;
class QAction;
class QMenu;
class QTableView;
class QToolBar;
class QVBoxLayout;
class RowSource;
class TDBCustomViewDialog;
class TDBFilterDialog;
class TZavoraBrowseForm;

// The link of a list window to its row source: when the row source opens or
// closes, the window applies its default view (ApplySelectedFields) again.
class TZavoraBrowseFormDataLink : public RowSourceLink
{
public:
    explicit TZavoraBrowseFormDataLink(TZavoraBrowseForm *form)
        : m_form(form)
    {
    }
    void activeChanged(bool) override;

private:
    TZavoraBrowseForm *m_form;
};

// How list windows print: installed by the program (the report engine's grid
// print). Without one, the print actions say that printing is not available.
using GridPrintHook = std::function<void(QTableView *grid, const QString &caption, bool preview, QWidget *parent)>;
void setGridPrintHook(GridPrintHook hook);
const GridPrintHook &gridPrintHook();

// Writes a text into a panel (1 to 4) of the main window's status bar, when there is one.
void setStatusPanelText(int panel, const QString &text);

// The base of every list window: an MDI child bound to one row source of the
// data module, with the toolbar, the menus merged into the main window's and
// the record actions (new, edit, delete, refresh, filter, custom view, print
// preview, print, export). It owns a filter dialog and a column-choice dialog
// kept pointed at its row source, and the default view list SelectedFields.
// TZavoraGridBrowseForm adds the grid.
class TZavoraBrowseForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TZavoraBrowseForm(QWidget *parent = nullptr);
    ~TZavoraBrowseForm() override;

    RowSource *DataSource() const { return m_dataSource; }
    // Points the window (and its dialogs) at a row source; null leaves the dialogs as they are.
    void setDataSource(RowSource *source);
    RowSource *DataSet() const { return m_dataSource; }

    const QString &SelectedFields() const { return m_selectedFields; }
    // Stores the list, passes it to both dialogs and applies it; an equal list does nothing.
    void setSelectedFields(const QString &fields);
    // Shows exactly the fields of SelectedFields (keeping the field order);
    // does nothing without a row source or with an empty list.
    void ApplySelectedFields();

    // The action named `name` ("atnEditAdd", …).
    QAction *action(const QString &name) const;
    TDBFilterDialog *filterDialog() const { return m_filterDialog; }
    TDBCustomViewDialog *customViewDialog() const { return m_customViewDialog; }
    QToolBar *toolBar() const { return m_toolBar; }

    QList<QMenu *> mergedMenus() const override;

    // Shows the window maximised in the main window's MDI area (once).
    void UpdateOnShow() override;

    // The actions' work; each may throw (the actions show the error).
    void Refresh();
    virtual void Filter();
    void CustomView();
    virtual void Delete();
    // Asks for a file (the caption as the proposed name) and exports the list to it.
    void ExportToExcel();
    // Updates the enabled state of the record actions.
    virtual void updateActions();

    // The columns an export writes: the visible fields, in field order.
    virtual QList<Field *> exportFields() const;

protected:
    // Concrete windows supply these (atnEditAdd, atnEditEdit).
    virtual void addRecord() {}
    virtual void editRecord() {}
    // Preview (true) or print of the list; the grid window prints its grid.
    virtual void printList(bool) {}
    // Edit and delete need a selected row as well in the grid window.
    virtual bool hasChosenRecord() const;
    // Makes the record edit acts on current (the grid window: a highlighted one).
    virtual void moveToChosenRecord() {}

    // For UpdateStatusBar overrides: the count text into panel 3 and the total text into panel 4.
    void showStatusTexts(const QString &count, const QString &total = QString());
    // This window is the active list (the active MDI child, or the active window).
    bool isActiveList() const;
    enum class TotalFormat { Currency, Fixed };
    // The usual override: while the row source is open, `countFormat` with the
    // record count for "%d" ("共有活动 %d 次"), and, when `totalField` is given,
    // "合计：" with the exact sum of that money field in the currency format
    // (Currency, "合计：%m") or with two decimals (Fixed, "合计：%f"). The total
    // panel is left alone without a total field.
    void showCountAndTotal(const QString &countFormat, const QString &totalField = QString(),
                           TotalFormat format = TotalFormat::Currency);

    // The layout under the toolbar, where the grid window puts its grid.
    QVBoxLayout *clientLayout() const { return m_clientLayout; }

    void keyPressEvent(QKeyEvent *event) override;

private:
    void createActions();
    void addAction(const char *name, const QString &caption, const QString &hint, const char *category,
                   int tag, const QKeySequence &shortcut, std::function<void()> run);

    TZavoraBrowseFormDataLink m_link;
    QPointer<RowSource> m_dataSource;
    int m_readFinished = 0;
    int m_totalsArrived = 0;
    QString m_selectedFields;
    TDBFilterDialog *m_filterDialog;
    TDBCustomViewDialog *m_customViewDialog;
    QToolBar *m_toolBar;
    QMenu *m_editMenu;
    QMenu *m_dataMenu;
    QVBoxLayout *m_clientLayout;
    QHash<QString, QAction *> m_actions;
    bool m_maximised = false;
};

// Re-reads a row source and returns to the row it was on when that row still
// exists (on the first row otherwise). Links hear one reset.
void RefreshDataSet(RowSource &source);
// The exact sum of a money field over all rows of the row source, which is
// opened for it when closed and returned to its state afterwards.
class Money;
Money SumCurrencyField(RowSource &source, const QString &fieldName);
// Deletes the rows at the given store rows in one transaction: either all go
// or, when one is refused, none, and the row source shows its rows as before
// (the error then propagates).
void deleteStoreRows(RowSource &source, const QList<int> &storeRows);
