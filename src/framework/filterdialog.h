#pragma once

#include "filterconditions.h"
#include "rowsource/rowsource.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The filter window: the conditions built so far, and the editors of a new one.
class TFilterForm : public QDialog
{
    Q_OBJECT

public:
    // `fields`: the fields that may be filtered, by position.
    TFilterForm(const QList<Field *> &fields, QWidget *parent = nullptr);

    QList<Filter::Condition> conditions() const;
    void setConditions(const QList<Filter::Condition> &conditions);

    QListWidget *lbFilter;
    QPushButton *btnDelete;
    QPushButton *btnNewConditions;
    QComboBox *cbFields;
    QRadioButton *rbAnd;
    QRadioButton *rbOr;
    QComboBox *cbConditions;
    QStackedWidget *nbValue;
    QLineEdit *edtValue;
    QComboBox *cbBoolean;
    QDateEdit *dtpDate;
    QPushButton *btnAddToList;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Adds the condition of the editors; a value that does not fit the field
    // is refused with a message and nothing is added.
    void addToList();
    void deleteSelected();
    void fieldChanged();
    // Puts a condition of the list back into the editors (double-click).
    void editCondition(int row);

private:
    void appendCondition(const Filter::Condition &condition);
    QString describe(const Filter::Condition &condition, bool first) const;

    QList<Field *> m_fields;
};

// The filter of a list window: conditions on the fields of SelectedFields,
// either applied to the row source as its record filter or, with
// OnlyBuildFilter, turned into an SQL condition (FilterText) for the owner.
// The conditions survive between runs of the dialog.
class TDBFilterDialog : public QObject
{
    Q_OBJECT

public:
    explicit TDBFilterDialog(QObject *parent = nullptr);
    // Gives the row source back its own record filter and filtered state.
    ~TDBFilterDialog() override;

    RowSource *DataSource() const { return m_source; }
    // Detaches from the previous row source (restoring its filter) and installs
    // the dialog's record filter on the new one, around its own.
    void setDataSource(RowSource *source);
    const QString &SelectedFields() const { return m_selectedFields; }
    void setSelectedFields(const QString &fields);
    const QString &Title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    bool OnlyBuildFilter() const { return m_onlyBuildFilter; }
    void setOnlyBuildFilter(bool only) { m_onlyBuildFilter = only; }

    // Runs the window; on OK its conditions replace the list and it returns true.
    bool Execute(QWidget *parent = nullptr);

    // The conditions as their texts ("0;4;0;是"). Setting checks them against
    // the fields (ZavoraError for one that does not fit) and, unless only the
    // text is built, switches the row source's filtering on or off.
    QStringList Conditions() const;
    void setConditions(const QStringList &conditions);
    // The SQL condition of the conditions (see Filter::filterText).
    QString FilterText() const;

signals:
    void conditionsChanged();

private:
    QList<Field *> fields() const;
    void applyConditions(const QList<Filter::Condition> &conditions);
    void detach();

    QPointer<RowSource> m_source;
    QString m_selectedFields;
    QString m_title = QStringLiteral("筛选");
    bool m_onlyBuildFilter = false;
    QList<Filter::Condition> m_conditions;
    std::shared_ptr<Filter::Evaluator> m_evaluator;
    RowSource::RecordFilter m_formerFilter;
    bool m_formerFiltered = false;
};
