#pragma once

#include "book/guid.h"

#include <QStackedWidget>

class QAbstractItemView;
class QListView;
class QStandardItemModel;
class QTreeView;

// The employee list of the personnel window in four view styles: large
// icons, small icons, a list, and a report with the columns "姓名", "年龄",
// "职位", "入职日期". One model feeds them all, so the selection survives a
// change of style. Each item carries the employee's key and image index
// (1, or 2 for a woman).
class EmployeeListView : public QStackedWidget
{
    Q_OBJECT

public:
    enum ViewStyle { LargeIcon = 0, SmallIcon = 1, List = 2, Report = 3 };
    enum Role { KeyRole = Qt::UserRole + 1, ImageRole };

    explicit EmployeeListView(QWidget *parent = nullptr);

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return m_style; }

    void clear();
    void addEmployee(const Guid &key, const QString &name, int image, const QStringList &subItems);
    int count() const;
    QString caption(int row) const;
    int imageIndex(int row) const;
    // The columns of a row in the report style (name first).
    QStringList rowTexts(int row) const;

    // The selected item's row (-1 for none), its key and caption.
    int selectedRow() const;
    void selectRow(int row);
    Guid selectedKey() const;

    // The view shown now (the one that takes the focus).
    QAbstractItemView *currentView() const;
    QStandardItemModel *model() const { return m_model; }

signals:
    void activated();
    void selectionChanged();

private:
    QStandardItemModel *m_model;
    QListView *m_icons;
    QTreeView *m_report;
    ViewStyle m_style = LargeIcon;
};
