/*
 * Opens the hospital window for a new or an existing hospital, and runs the pickers used on that
 * window's pages. Both open paths first put adsHospitals on the wanted row: a fresh appended row
 * named "新医院", or the row located by its key. They then reopen adsHospitalLinkmans for that row's
 * key and run THospitalPropertiesForm through RecordForms::openCurrent. A guard object closes the
 * linkman list when the form run ends. The department and product pickers share pickFromList,
 * which writes the chosen key back only when the user confirmed one.
 */
#include "hospitals.h"

#include "book/errors.h"
#include "customerforms.h"
#include "datamodule/zavoradata.h"
#include "formhelpers.h"
#include "hospitaldepartmentpickform.h"
#include "hospitalpropertiesform.h"
#include "zavoraapplication.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString hospitalKey = QStringLiteral("HospitalID");

// The hospital's linkman list is open exactly while its window is.
void openHospitalLinkmans(TZavoraData &data)
{
    // The list is closed before the parameter changes, so the open that follows reads the linkmans
    // of the current hospital's key rather than keeping the previous hospital's rows.
    RowSource &linkmans = data.adsHospitalLinkmans;
    linkmans.close();
    linkmans.setParameter(hospitalKey, data.adsHospitals.value(hospitalKey));
    linkmans.open();
}

bool runHospitalForm(TZavoraData &data, const QString &caption, QWidget *parent)
{
    // The guard's destructor closes the linkman list on every way out of this function, including
    // when openCurrent throws, so the list is open only while the form runs.
    struct CloseLinkmans
    {
        RowSource &linkmans;
        ~CloseLinkmans() { linkmans.close(); }
    } closeLinkmans{data.adsHospitalLinkmans};
    return RecordForms::openCurrent(data.adsHospitals, [&data, caption, parent] {
        auto form = std::make_unique<THospitalPropertiesForm>(data, parent);
        form->setWindowTitle(caption);
        return form;
    });
}

bool pickFromList(RowSource &list, const QString &keyField, const QString &shownField,
                  const QString &defaultCaption, int &key, const QString &caption, QWidget *parent)
{
    THospitalDepartmentPickForm form(parent);
    form.setList(&list, keyField, shownField);
    form.setWindowTitle(caption.isEmpty() ? defaultCaption : caption);
    // A key of 0 means none, so the list's current row is preselected, or nothing when the list is
    // empty; for example, key 7 preselects the row whose key field is 7.
    form.selectKey(key != 0 ? QVariant(key) : (list.isEmpty() ? QVariant() : list.value(keyField)));
    if (!ShowModalForm(&form))
        return false;
    const QVariant chosen = form.selectedKey();
    // A confirmed dialog with no selected key still counts as no choice: the result is false and
    // the caller's key keeps its value.
    if (!chosen.isValid())
        return false;
    key = chosen.toInt();
    return true;
}

} // namespace

bool NewHospital(TZavoraData &data, QWidget *parent)
{
    RowSource &hospitals = data.adsHospitals;
    try {
        if (!hospitals.isOpen())
            hospitals.open();
        // The new row gets its default name before the linkman list opens, so the caption below
        // and the form both start from "新医院".
        hospitals.append();
        hospitals.setValue(QStringLiteral("Name"), QStringLiteral("新医院"));
        openHospitalLinkmans(data);
        return runHospitalForm(data, QStringLiteral("医院 -  新医院"), parent);
    } catch (const std::exception &error) {
        // Nothing half-made stays behind to be posted later.
        try {
            // The inner try swallows failures of the cleanup itself, so the error shown to the
            // user is the one that stopped the preparation.
            cancelPending(&hospitals);
            data.adsHospitalLinkmans.close();
        } catch (...) {
        }
        ZavoraApplication::showError(error);
        return false;
    }
}

bool EditHospital(TZavoraData &data, const QString &hospitalId, QWidget *parent)
{
    RowSource &hospitals = data.adsHospitals;
    if (!hospitals.isOpen())
        hospitals.open();
    // An empty key fails at once without a search, and both cases raise the same error.
    if (hospitalId.isEmpty() || !hospitals.locate(hospitalKey, hospitalId))
        throw ZavoraError(QStringLiteral("Hospital not found"));
    openHospitalLinkmans(data);
    return runHospitalForm(data, QStringLiteral("医院 - ") + hospitals.value(QStringLiteral("Name")).toString(),
                           parent);
}

bool PickHospitalDepartment(TZavoraData &data, int &departmentId, const QString &caption, QWidget *parent)
{
    return pickFromList(data.adsSHspDepartments, QStringLiteral("DepartmentID"), QStringLiteral("Description"),
                        QStringLiteral("科室"), departmentId, caption, parent);
}

bool PickProduct(TZavoraData &data, int &productId, const QString &caption, QWidget *parent)
{
    return pickFromList(data.adsProducts, QStringLiteral("ProductID"), QStringLiteral("Name"), QStringLiteral("产品"),
                        productId, caption, parent);
}

bool PickCompetitiveProduct(QString &product, QString &corporation, const QString &caption, QWidget *parent)
{
    THospitalDepartmentPickForm form(parent);
    form.setWindowTitle(caption.isEmpty() ? QStringLiteral("竞争产品") : caption);
    form.setTypedProduct(product, corporation);
    if (!ShowModalForm(&form))
        return false;
    product = form.edtProduct->text();
    corporation = form.edtCorp->text();
    return true;
}
