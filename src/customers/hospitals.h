#pragma once

#include <QString>

class QWidget;
class TZavoraData;

// The open operations of the hospital window. Each runs
// THospitalPropertiesForm modally on adsHospitals and returns true when it
// closed with "确定".
//
// A new hospital that cannot be prepared (the book refuses to read, a rule
// fails) is cancelled, the error is shown and the result is false.
bool NewHospital(TZavoraData &data, QWidget *parent = nullptr);
// Throws "Hospital not found" when adsHospitals holds no hospital with that key.
bool EditHospital(TZavoraData &data, const QString &hospitalId, QWidget *parent = nullptr);

// The pick operations of the hospital window's pages; each runs
// THospitalDepartmentPickForm and writes its in-out arguments only when the
// user confirmed a choice (then true). A list with nothing to pick gives false.
// A key of 0 means none: the list's current row is preselected.
bool PickHospitalDepartment(TZavoraData &data, int &departmentId, const QString &caption = {},
                            QWidget *parent = nullptr);
bool PickProduct(TZavoraData &data, int &productId, const QString &caption = {}, QWidget *parent = nullptr);
bool PickCompetitiveProduct(QString &product, QString &corporation, const QString &caption = {},
                            QWidget *parent = nullptr);
