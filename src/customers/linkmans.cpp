/*
 * Entry points that open the linkman, hobby-pick and academy windows. Each one positions the right
 * row source and hands it, together with a form factory, to RecordForms::openNew or openCurrent.
 * New linkmans get default values through an initialiser, and edits first locate the key. PickLike
 * returns the dictionary's cursor as the choice. NewAcademy appends a row to the academies list
 * before opening the academy window on it.
 */
#include "linkmans.h"

#include "book/errors.h"
#include "datamodule/zavoradata.h"
#include "formhelpers.h"
#include "joinacademyform.h"
#include "linkmanpropertiesform.h"
#include "picklikesform.h"

namespace {

// Returns a factory rather than a form, so the window is built only when RecordForms asks for it.
// `data` is captured by reference and must outlive the factory.
RecordForms::Create linkmanForm(TZavoraData &data, QWidget *parent)
{
    return [&data, parent] { return std::make_unique<TLinkmanPropertiesForm>(data, parent); };
}

bool newLinkman(TZavoraData &data, const QString &hospitalId, QWidget *parent)
{
    return RecordForms::openNew(data.adsLinkmans, linkmanForm(data, parent), [&hospitalId](RowSource &linkmans) {
        linkmans.setValue(QStringLiteral("Name"), QStringLiteral("新联系人"));
        // An empty hospitalId leaves HospitalID as the new row has it.
        if (!hospitalId.isEmpty())
            linkmans.setValue(QStringLiteral("HospitalID"), hospitalId);
    });
}

bool runAcademyForm(TZavoraData &data, QWidget *parent)
{
    return RecordForms::openCurrent(data.adsLinkmanJoinAcademies, [&data, parent] {
        return std::make_unique<TJoinAcademyForm>(&data.adsLinkmanJoinAcademies, parent);
    });
}

} // namespace

bool NewLinkman(TZavoraData &data, QWidget *parent)
{
    return newLinkman(data, {}, parent);
}

bool NewHospitalLinkman(TZavoraData &data, const QString &hospitalId, QWidget *parent)
{
    return newLinkman(data, hospitalId, parent);
}

bool EditLinkman(TZavoraData &data, const QString &linkmanId, QWidget *parent)
{
    RowSource &linkmans = data.adsLinkmans;
    if (!linkmans.isOpen())
        linkmans.open();
    // An empty key throws without searching. A key that is not found throws as well, and the
    // window is not opened.
    if (linkmanId.isEmpty() || !linkmans.locate(QStringLiteral("LinkmanID"), linkmanId))
        throw ZavoraError(QStringLiteral("Linkman not found"));
    return RecordForms::openCurrent(linkmans, linkmanForm(data, parent));
}

bool PickLike(TZavoraData &data, int &likeId, QWidget *parent)
{
    RowSource &likes = data.adsSLikes;
    if (!likes.isOpen())
        likes.open();
    // Zero means nothing is preselected. A failed locate is ignored and the cursor stays where it
    // was.
    if (likeId != 0)
        likes.locate(QStringLiteral("LikeID"), likeId);
    TPickLikesForm form(&likes, parent);
    // On cancel, or when the dictionary is empty, the function returns false and likeId is left
    // unchanged.
    if (!ShowModalForm(&form) || likes.isEmpty())
        return false;
    likeId = likes.value(QStringLiteral("LikeID")).toInt();
    return true;
}

bool NewAcademy(TZavoraData &data, QWidget *parent)
{
    RowSource &academies = data.adsLinkmanJoinAcademies;
    if (!academies.isOpen())
        academies.open();
    // The new row becomes the current row, which is the row runAcademyForm opens.
    academies.append();
    return runAcademyForm(data, parent);
}

bool EditAcademy(TZavoraData &data, QWidget *parent)
{
    RowSource &academies = data.adsLinkmanJoinAcademies;
    if (!academies.isOpen())
        academies.open();
    return runAcademyForm(data, parent);
}
