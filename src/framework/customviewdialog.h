#pragma once

#include <QDialog>
#include <QListWidget>
#include <QObject>
#include <QPointer>

class QPushButton;
class RowSource;

// The check list of TFieldsPickForm: items move by dragging, but never onto
// the first item and never outside the items.
class FieldsCheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit FieldsCheckList(QWidget *parent = nullptr);
    // Moves the item at `from` to `to` and selects it; false when refused.
    bool moveItem(int from, int to);
    // Whether the current item may be dropped at `pos` (of the viewport).
    bool acceptsDrop(const QPoint &pos) const { return dropTarget(pos) >= 0; }

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int dropTarget(const QPoint &pos) const;
};

// The column-choice window "自定义视图": one checked item per field of the
// default view, in the current field order; checked fields are shown.
class TFieldsPickForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFieldsPickForm(QWidget *parent = nullptr);

    FieldsCheckList *clbFieldList;
    QPushButton *bbtCheckAll;
    QPushButton *BitBtn1;
    QPushButton *bbtMoveUp;
    QPushButton *bbtMoveDown;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void checkAll(bool checked);
    void moveSelected(int by);
};

// The column-choice dialog of a list window: which of the default view's
// fields (SelectedFields) the row source shows, and in which order.
class TDBCustomViewDialog : public QObject
{
    Q_OBJECT

public:
    explicit TDBCustomViewDialog(QObject *parent = nullptr);

    RowSource *DataSet() const { return m_dataSet; }
    void setDataSet(RowSource *dataSet) { m_dataSet = dataSet; }
    const QString &SelectedFields() const { return m_selectedFields; }
    void setSelectedFields(const QString &fields) { m_selectedFields = fields; }

    // Runs the window; true on OK, after which the checked fields are visible
    // and the listed fields stand first, in the order of the list. Throws
    // "DataSet not set" without a row source.
    bool Execute(QWidget *parent = nullptr);

private:
    QPointer<RowSource> m_dataSet;
    QString m_selectedFields;
};
