#pragma once

#include "propertyform.h"
#include "rowsource/rowsource.h"

class DBEdit;
class DBLookupEdit;
class QPushButton;
class TFooterDBGrid;
class TZavoraData;

// The linkman window: the record on the pages "常规", "个人", "家庭" and
// "其他", with its four detail lists (children, hobbies, publications,
// academies). The lists hold their changes until "确定" writes the linkman and
// all of them in one transaction; any other way out drops them. "打印..."
// previews the linkman file.
class TLinkmanPropertiesForm : public TZavoraPropertyPageForm
{
    Q_OBJECT

public:
    explicit TLinkmanPropertiesForm(TZavoraData &book, QWidget *parent = nullptr);
    ~TLinkmanPropertiesForm() override;

    DBEdit *dbnName;
    DBLookupEdit *dblcbHospital;
    DBLookupEdit *dblcbHspDepartment;
    TFooterDBGrid *dbgFamily;
    TFooterDBGrid *dbgLikes;
    TFooterDBGrid *dbgPublications;
    TFooterDBGrid *dbgAcademies;
    QPushButton *btnPrint;
    // The buttons of the pages "家庭" and "其他": add, edit, delete.
    QList<QPushButton *> familyButtons;
    QList<QPushButton *> otherButtons;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createGeneralPage();
    QWidget *createPersonalPage();
    QWidget *createFamilyPage();
    QWidget *createOtherPage();
    QList<RowSource *> detailLists() const;

    void familyAction(int tag);
    void otherAction(int tag);
    void print();

    TZavoraData &m_data;
};
