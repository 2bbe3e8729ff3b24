#pragma once

#include <QString>

class QWidget;
class TZavoraData;

// The open operations of the linkman window. Each runs TLinkmanPropertiesForm
// modally on adsLinkmans and returns true when it closed with "确定".
// A new linkman without a hospital.
bool NewLinkman(TZavoraData &data, QWidget *parent = nullptr);
// A new linkman of the hospital with that key.
bool NewHospitalLinkman(TZavoraData &data, const QString &hospitalId, QWidget *parent = nullptr);
// Throws "Linkman not found" when adsLinkmans holds no linkman with that key.
bool EditLinkman(TZavoraData &data, const QString &linkmanId, QWidget *parent = nullptr);

// Runs TPickLikesForm on the hobby dictionary with `likeId` preselected (0:
// none); on a confirmed choice writes its key and returns true.
bool PickLike(TZavoraData &data, int &likeId, QWidget *parent = nullptr);
// Run TJoinAcademyForm on a new or the current academy membership of the
// current linkman; the change is held with the linkman's other lists.
bool NewAcademy(TZavoraData &data, QWidget *parent = nullptr);
bool EditAcademy(TZavoraData &data, QWidget *parent = nullptr);
