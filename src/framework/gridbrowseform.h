#pragma once

#include "browseform.h"

class TZvrDBGrid;

// The list window with a grid filling the client area: title-click sorting
// with sort marks, several rows selected and deleted at once, double-click to
// edit (on a row) or add (below the rows), printing the grid as shown.
// Concrete list windows set the grid's row source (setGridSource) and their
// default view (setSelectedFields), and supply addRecord/editRecord.
class TZavoraGridBrowseForm : public TZavoraBrowseForm
{
    Q_OBJECT

public:
    explicit TZavoraGridBrowseForm(QWidget *parent = nullptr);
    ~TZavoraGridBrowseForm() override;

    TZvrDBGrid *Grid() const { return m_grid; }
    // Binds the grid and the window to a row source.
    void setGridSource(RowSource *source);

    // Deletes all selected rows after one question, in one transaction: when
    // one is refused, none is deleted and the list stays as it was.
    void Delete() override;
    void updateActions() override;

    // The columns as the grid shows them: visible fields in field order.
    QList<Field *> exportFields() const override;

protected:
    bool hasChosenRecord() const override;
    void moveToChosenRecord() override;
    void printList(bool preview) override;
    void UpdateOnShow() override;

private:
    TZvrDBGrid *m_grid;
};
