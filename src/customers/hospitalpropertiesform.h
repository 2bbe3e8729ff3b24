#pragma once

#include "propertyform.h"
#include "rowsource/rowsource.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DBEdit;
class QPushButton;
class RowSourceWatch;
class TFooterDBGrid;
class TZavoraData;
class TZvrDBGrid;

// The hospital window: the record on the pages "常规", "详细资料" and
// "联系方式", and its four detail lists on "特色科室", "产品资料" and
// "联系人". The lists hold their changes until "确定" writes the hospital and
// all of them in one transaction; any other way out drops them.
class THospitalPropertiesForm : public TZavoraPropertyPageForm
{
    Q_OBJECT

public:
    explicit THospitalPropertiesForm(TZavoraData &book, QWidget *parent = nullptr);
    ~THospitalPropertiesForm() override;

    // The grid of the page "产品资料" that last had the focus; null before either had it.
    TZvrDBGrid *ActiveDetailGrid() const { return m_activeDetailGrid; }

    DBEdit *dbeName;
    TFooterDBGrid *dbgHspSpecialDepartments;
    TFooterDBGrid *dbgProducts;
    TFooterDBGrid *dbgHspCompetitiveProducts;
    TZvrDBGrid *mdgLinkmans;
    QPushButton *btnAddLinkman;
    QPushButton *btnEditLinkman;
    QPushButton *btnDeleteLinkman;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createGeneralPage();
    QWidget *createDetailsPage();
    QWidget *createContactPage();
    QWidget *createSpecialDepartmentsPage();
    QWidget *createProductsPage();
    QWidget *createLinkmansPage();
    // A detail button (tag 1 add, 2 edit, 3 delete) on `detail`: `pick` asks
    // for the values (starting from the current row's when editing) and
    // returns what sets them on the row, or nothing when the user cancelled.
    using Setter = std::function<void(RowSource &)>;
    void detailAction(RowSource &detail, int tag, const std::function<std::optional<Setter>(bool editing)> &pick);
    void specialDepartmentAction(int tag);
    void productAction(int tag);
    void addLinkman();
    void editLinkman();
    void deleteLinkman();
    void rereadLinkmans();
    void updateButtons();

    TZavoraData &m_data;
    TZvrDBGrid *m_activeDetailGrid = nullptr;
    // Linkmans deleted on the page and not yet saved, by key: a re-read of
    // the list deletes them again.
    QStringList m_heldLinkmanDeletes;
    QList<QPushButton *> m_specialButtons;
    QList<QPushButton *> m_productButtons;
    std::vector<std::unique_ptr<RowSourceWatch>> m_watches;
};
