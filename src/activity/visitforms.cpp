/*
 * Builds the visit list and the visit dialog over the data module's adsVisits, plus the two
 * operations that open the dialog. The browse form passes its row source, title, key field VisitID
 * and the NewVisit/EditVisit functions to its base constructor. The dialog binds each control to
 * one field of adsVisits and lays them out on two tabs. NewVisit and EditVisit pass RecordForms a
 * factory lambda that creates the dialog. NewVisit also sets the new row's Date to today, and
 * EditVisit finds the row by VisitID.
 */
#include "visitforms.h"

#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "propertyform.h"
#include "rowsource/rowsource.h"

#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TVisitBrowseForm::TVisitBrowseForm(TZavoraData &book, QWidget *parent)
    : TActivityBrowseForm(book, book.adsVisits, u"活动"_s, u"visits"_s, u"VisitID"_s, NewVisit, EditVisit, parent)
{
}

void TVisitBrowseForm::UpdateStatusBar()
{
    // The %d in the template takes the visit count; the second argument names the field whose
    // values make up the total.
    showCountAndTotal(u"共有活动 %d 次"_s, u"Expense"_s);
}

TVisitPropertiesForm::TVisitPropertiesForm(TZavoraData &book, QWidget *parent)
    : TRecordDialog(book.adsVisits, u"活动"_s, parent)
{
    RowSource *visits = &book.adsVisits;
    auto *general = new QWidget;
    auto *grid = new QGridLayout(general);
    // All controls are created first, so that each one exists when row() below places it with its
    // caption.
    dblcbEmployee = lookupEdit(u"Employee"_s, u"Name;Spell"_s, u"btnPickEmployee"_s, 4, general);
    dtpDate = new DBDateEdit(visits, u"Date"_s, general);
    dtpDate->setObjectName(u"dtpDate"_s);
    dblcbProduct = lookupEdit(u"Product"_s, u"Name;Spell"_s, u"btnPickProduct"_s, 3, general);
    cedtExpense = new DBEdit(visits, u"Expense"_s, general);
    cedtExpense->setObjectName(u"cedtExpense"_s);
    dblcbEffectEvaluate = lookupCombo(u"EffectEvaluate"_s, general);
    dblcbHospital = lookupEdit(u"Hospital"_s, u"Name;Spell"_s, u"btnPickHospital"_s, 1, general);
    dblcbHspDepartment = lookupEdit(u"HspDepartment"_s, u"Description;Spell"_s, u"btnPickDepartment"_s, 5, general);
    dblcbLinkman = lookupEdit(u"Linkman"_s, u"Name;Spell"_s, u"btnPickLinkman"_s, 2, general);
    dblcbVoucher = lookupCombo(u"Voucher"_s, general);
    dbeSale = new DBEdit(visits, u"Sale"_s, general);
    dbeSale->setObjectName(u"dbeSale"_s);

    // Two columns: the person, date, product and cost on the left; where and
    // whom on the right.
    const auto row = [grid](int r, int c, const QString &label, QWidget *control) {
        // setBuddy moves focus to the control when the caption's shortcut is used.
        auto *caption = new QLabel(label);
        caption->setBuddy(control);
        // Column c*2 holds the caption and c*2+1 the control, so row(2, 1, ...) puts "被访人:" in
        // column 2 and its lookup in column 3.
        grid->addWidget(caption, r, c * 2);
        grid->addWidget(control, r, c * 2 + 1);
    };
    row(0, 0, u"雇员:"_s, dblcbEmployee);
    row(1, 0, u"日期:"_s, dtpDate);
    row(2, 0, u"产品:"_s, dblcbProduct);
    row(3, 0, u"开支:"_s, cedtExpense);
    row(4, 0, u"效果:"_s, dblcbEffectEvaluate);
    row(0, 1, u"医院:"_s, dblcbHospital);
    row(1, 1, u"科室:"_s, dblcbHspDepartment);
    row(2, 1, u"被访人:"_s, dblcbLinkman);
    row(3, 1, u"凭证:"_s, dblcbVoucher);
    row(4, 1, u"销量"_s, dbeSale);
    // Only the two control columns stretch, so captions keep their natural width; the empty row 5
    // takes the spare height and keeps the five rows at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    // Tabs appear in the order they are added, so "常规" comes before "其它".
    PageControl->addTab(general, u"常规"_s);

    auto *other = new QWidget;
    auto *otherLayout = new QFormLayout(other);
    dbmRemark = new DBMemo(visits, u"Remark"_s, other);
    dbmRemark->setObjectName(u"dbmRemark"_s);
    otherLayout->addRow(u"备注:"_s, dbmRemark);
    PageControl->addTab(other, u"其它"_s);

    resize(620, 300);
    // Focus goes to the inner combo box of the employee lookup, so typing starts in the first
    // field.
    dblcbEmployee->comboBox()->setFocus();
}

bool NewVisit(TZavoraData &book, QWidget *parent)
{
    // The third lambda receives the newly added row and fills it in before the dialog is shown.
    return RecordForms::openNew(
        book.adsVisits, [&] { return std::make_unique<TVisitPropertiesForm>(book, parent); },
        [](RowSource &visits) { visits.setValue(u"Date"_s, QDate::currentDate()); });
}

bool EditVisit(TZavoraData &book, const QString &visitId, QWidget *parent)
{
    // The key is matched against the VisitID field as a one-value list.
    return RecordForms::openEdit(
        book.adsVisits, u"VisitID"_s, {visitId}, [&] { return std::make_unique<TVisitPropertiesForm>(book, parent); },
        true);
}
