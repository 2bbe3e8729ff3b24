/*
 * The linkman window on adsLinkmans has four pages; "家庭" and "其他" show four detail lists of the
 * current linkman: children, hobbies, publications and academies. The constructor registers these
 * lists with the base form and opens any that are closed, and the destructor closes all of them.
 * Family buttons and grid requests go through familyAction. The three shared buttons on "其他" go
 * through otherAction, which acts on whichever of the three grids has the focus. eventFilter
 * watches that focus to switch the edit button on or off. A print button previews a TLinkmanReport
 * for the current user.
 */
#include "linkmanpropertiesform.h"

#include "customerforms.h"
#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "dbcontrols.h"
#include "guarded.h"
#include "linkmanreport.h"
#include "linkmans.h"
#include "prompter.h"
#include "zvrdbgrid.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CustomerForms;

namespace {
// The order matches the button tags, 1 add, 2 edit, 3 delete; the pages index it as texts[tag -
// 1].
QStringList detailButtonTexts()
{
    return {QStringLiteral("添加(&A)"), QStringLiteral("编缉(&E)"), QStringLiteral("删除(&D)")};
}
} // namespace

TLinkmanPropertiesForm::TLinkmanPropertiesForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyPageForm(parent)
    , m_data(book)
{
    setDataSource(&book.adsLinkmans);
    // The title takes the name as it is when the window opens; the textEdited connection below
    // keeps it current while the user types.
    setWindowTitle(QStringLiteral("联系人 - ") + book.adsLinkmans.value(QStringLiteral("Name")).toString());
    // The four lists follow the current linkman (the data module sets their key).
    setDetailLists(detailLists());
    // Only closed lists are opened, so a list that is already open is left with its rows and
    // position.
    for (RowSource *detail : detailLists())
        if (!detail->isOpen())
            detail->open();

    PageControl->addTab(createGeneralPage(), QStringLiteral("常规"));
    PageControl->addTab(createPersonalPage(), QStringLiteral("个人"));
    PageControl->addTab(createFamilyPage(), QStringLiteral("家庭"));
    PageControl->addTab(createOtherPage(), QStringLiteral("其他"));

    btnPrint = new QPushButton(QStringLiteral("打印..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAutoDefault(false);
    // The print button goes first in the base form's button row, taken as its second layout item;
    // when that item is not a box layout, the button is not placed in any layout.
    if (auto *buttons = qobject_cast<QBoxLayout *>(layout()->itemAt(1)->layout()))
        buttons->insertWidget(0, btnPrint);
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { print(); }));
    // textEdited fires only on the user's own edits, not on values set by code, so the title
    // follows typing only.
    connect(dbnName, &QLineEdit::textEdited, this,
            [this](const QString &text) { setWindowTitle(QStringLiteral("联系人 - ") + text); });
    setFixedSize(560, 420);
}

// Closing the lists throws away whatever they still hold.
TLinkmanPropertiesForm::~TLinkmanPropertiesForm()
{
    for (RowSource *detail : detailLists())
        detail->close();
}

// The constructor and the destructor use this same list, so every list opened for the window is
// also closed with it.
QList<RowSource *> TLinkmanPropertiesForm::detailLists() const
{
    return {&m_data.adsLinkmanLikes, &m_data.adsLinkmanFamily, &m_data.adsLinkmanJoinAcademies,
            &m_data.adsLmReadPublications};
}

// ---- Pages

QWidget *TLinkmanPropertiesForm::createGeneralPage()
{
    RowSource *l = &m_data.adsLinkmans;
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    dbnName = new DBEdit(l, QStringLiteral("Name"), page);
    dbnName->setObjectName(QStringLiteral("dbnName"));
    left->addRow(QStringLiteral("姓名"), dbnName);
    left->addRow(QStringLiteral("性别"),
                 dictionaryList(l, QStringLiteral("SexID"), &m_data.adsSSex, QStringLiteral("SexID"), page));
    left->addRow(QStringLiteral("院内名称"), new DBEdit(l, QStringLiteral("InnerName"), page));
    auto *canBuyDrug = new DBCheckBox(l, QStringLiteral("CanBuyDrug"), QStringLiteral("药事委员"), page);
    canBuyDrug->setObjectName(QStringLiteral("dbcCanBuyDrug"));
    left->addRow(QString(), canBuyDrug);
    left->addRow(QStringLiteral("办公电话"), new DBEdit(l, QStringLiteral("Telephone"), page));

    // The edit stores HospitalID, shows the hospital's Name, and searches by name or by the Spell
    // field, as the tooltip says.
    dblcbHospital = new DBLookupEdit(l, QStringLiteral("HospitalID"), &m_data.adsSHospitals,
                                     QStringLiteral("HospitalID"), QStringLiteral("Name"), QStringLiteral("Name;Spell"),
                                     page);
    dblcbHospital->setObjectName(QStringLiteral("dblcbHospital"));
    dblcbHospital->pickButton()->setObjectName(QStringLiteral("btnPickHospital"));
    // The tags 1 and 2 tell the hospital and department pick buttons apart.
    dblcbHospital->pickButton()->setProperty("tag", 1);
    dblcbHospital->pickButton()->setToolTip(QStringLiteral("按名称或拼音码查找医院"));
    dblcbHspDepartment = new DBLookupEdit(l, QStringLiteral("HspDepartmentID"), &m_data.adsSHspDepartments,
                                          QStringLiteral("DepartmentID"), QStringLiteral("Description"),
                                          QStringLiteral("Description;Spell"), page);
    dblcbHspDepartment->setObjectName(QStringLiteral("dblcbHspDepartment"));
    dblcbHspDepartment->pickButton()->setObjectName(QStringLiteral("btnPickDepartment"));
    dblcbHspDepartment->pickButton()->setProperty("tag", 2);
    dblcbHspDepartment->pickButton()->setToolTip(QStringLiteral("按名称或拼音码查找科室"));
    right->addRow(QStringLiteral("医院"), dblcbHospital);
    right->addRow(QStringLiteral("科室"), dblcbHspDepartment);
    right->addRow(QStringLiteral("职位"), dictionaryList(l, QStringLiteral("HspPositionID"), &m_data.adsSHspPositions,
                                                      QStringLiteral("HspPositionID"), page));
    right->addRow(QStringLiteral("最佳访问时间"),
                  dictionaryList(l, QStringLiteral("GoodVisitTimeID"), &m_data.adsSGoodVisitTimes,
                                 QStringLiteral("GoodVisitTimeID"), page));
    right->addRow(QStringLiteral("用药评价"),
                  dictionaryList(l, QStringLiteral("UseAppraiseId"), &m_data.adsSUsingAppraises,
                                 QStringLiteral("UseAppraiseID"), page));
    right->addRow(QStringLiteral("讲课表现"),
                  dictionaryList(l, QStringLiteral("PrelectPerformID"), &m_data.adsSPrelectPerforms,
                                 QStringLiteral("PrelectPerformID"), page));
    right->addRow(QStringLiteral("业务专长"),
                  dictionaryList(l, QStringLiteral("OperSpecialtyID"), &m_data.adsSOperationSpecialties,
                                 QStringLiteral("OperSpecialtyID"), page));
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    // The left column of forms takes two parts of the width and the right one three.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    // The stretching empty row below keeps both forms at the top of the page.
    grid->setRowStretch(1, 1);
    return page;
}

QWidget *TLinkmanPropertiesForm::createPersonalPage()
{
    RowSource *l = &m_data.adsLinkmans;
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    auto *birth = new DBDateEdit(l, QStringLiteral("BirthDate"), page);
    birth->setObjectName(QStringLiteral("dbdBirthDate"));
    form->addRow(QStringLiteral("出生日期"), birth);
    form->addRow(QStringLiteral("手机"), new DBEdit(l, QStringLiteral("Handset"), page));
    form->addRow(QStringLiteral("毕业学校"), new DBEdit(l, QStringLiteral("School"), page));
    form->addRow(QStringLiteral("文化程度"), dictionaryList(l, QStringLiteral("EducateDegreeID"), &m_data.adsSEducateDegrees,
                                                        QStringLiteral("EducateDegreeID"), page));
    form->addRow(QStringLiteral("职称"), dictionaryList(l, QStringLiteral("TechnicalTitleID"), &m_data.adsSTechnicalTitles,
                                                      QStringLiteral("TechnicalTitleID"), page));
    form->addRow(QStringLiteral("英语等级"), dictionaryList(l, QStringLiteral("EnglishDegreeID"), &m_data.adsSEnglishDegrees,
                                                        QStringLiteral("EnglishDegreeID"), page));
    auto *remark = new DBMemo(l, QStringLiteral("Remark"), page);
    // Tab moves to the next control instead of being typed into the remark.
    remark->setTabChangesFocus(true);
    form->addRow(QStringLiteral("备注"), remark);
    return page;
}

QWidget *TLinkmanPropertiesForm::createFamilyPage()
{
    RowSource *l = &m_data.adsLinkmans;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("住址"), new DBEdit(l, QStringLiteral("PsnAddress"), page));
    form->addRow(QStringLiteral("住处电话"), new DBEdit(l, QStringLiteral("PsnTelphone"), page));
    form->addRow(QStringLiteral("配偶"), new DBEdit(l, QStringLiteral("Partnet"), page));
    form->addRow(QStringLiteral("配偶单位"), new DBEdit(l, QStringLiteral("PatnetCorp"), page));
    layout->addLayout(form);
    auto *children = new QGridLayout;
    children->addWidget(new QLabel(QStringLiteral("子女"), page), 0, 0, Qt::AlignTop);
    dbgFamily = detailGrid(&m_data.adsLinkmanFamily, QStringLiteral("dbgFamily"), page);
    children->addWidget(dbgFamily, 0, 1);
    auto *buttons = new QVBoxLayout;
    const QStringList texts = detailButtonTexts();
    // The loop's tag both picks the text from detailButtonTexts and is the action familyAction
    // runs.
    for (int tag = 1; tag <= 3; ++tag) {
        QPushButton *button = detailButton(texts[tag - 1], tag, page, false);
        familyButtons << button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, guarded([this, tag] { familyAction(tag); }));
    }
    buttons->addStretch();
    children->addLayout(buttons, 0, 2);
    layout->addLayout(children, 1);
    // Asking to edit or add from the grid itself runs the same actions as the buttons, tags 2 and
    // 1.
    connect(dbgFamily, &TZvrDBGrid::editRequested, this, guarded([this] { familyAction(2); }));
    connect(dbgFamily, &TZvrDBGrid::addRequested, this, guarded([this] { familyAction(1); }));
    return page;
}

QWidget *TLinkmanPropertiesForm::createOtherPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // The tag is both the grid's column, tag - 1, and the property that eventFilter checks to know
    // the grid is one of these three.
    const auto addGrid = [&](const QString &label, RowSource *source, int tag, const char *name) {
        TFooterDBGrid *grid = detailGrid(source, QString::fromLatin1(name), page);
        grid->setProperty("tag", tag);
        // The filter lets a grid's focus change reach eventFilter, which sets the edit button for
        // that grid.
        grid->installEventFilter(this);
        auto *caption = new QLabel(label, page);
        caption->setBuddy(grid);
        layout->addWidget(caption, 0, tag - 1);
        layout->addWidget(grid, 1, tag - 1);
        // Edit requests from the hobby grid are ignored, matching the edit button being off there;
        // the other grids run otherAction(2), which then acts on the focused grid.
        connect(grid, &TZvrDBGrid::editRequested, this, guarded([this, tag] {
            if (tag != 1)
                otherAction(2);
        }));
        return grid;
    };
    dbgLikes = addGrid(QStringLiteral("爱好:"), &m_data.adsLinkmanLikes, 1, "dbgLikes");
    dbgPublications = addGrid(QStringLiteral("阅读的刊物:"), &m_data.adsLmReadPublications, 2, "dbgPublications");
    dbgAcademies = addGrid(QStringLiteral("参加学会情况:"), &m_data.adsLinkmanJoinAcademies, 3, "dbgAcademies");
    // The hobby, publication and academy columns share the width in parts of 2, 3 and 4.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    layout->setColumnStretch(2, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList texts = detailButtonTexts();
    for (int tag = 1; tag <= 3; ++tag) {
        QPushButton *button = detailButton(texts[tag - 1], tag, page, false);
        button->setToolTip(QStringLiteral("作用于有输入焦点的列表"));
        otherButtons << button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, guarded([this, tag] { otherAction(tag); }));
    }
    // The shared buttons sit under all three grids, spanning their columns.
    layout->addLayout(buttons, 2, 0, 1, 3);
    auto *research = new QFormLayout;
    research->addRow(QStringLiteral("专业研究方向"), new DBEdit(&m_data.adsLinkmans, QStringLiteral("ResearchWay"), page));
    layout->addLayout(research, 3, 0, 1, 3);
    return page;
}

// Entering the hobby grid turns "编缉(&E)" off (a hobby is replaced by deleting
// and adding); entering the other two turns it on.
bool TLinkmanPropertiesForm::eventFilter(QObject *watched, QEvent *event)
{
    // The tag check limits this to the three grids of "其他"; otherButtons[1] is the edit button,
    // off only for dbgLikes.
    if (event->type() == QEvent::FocusIn && watched->property("tag").isValid())
        otherButtons[1]->setEnabled(watched != dbgLikes);
    // The event is still passed on, so focus handling and the base form's own filtering go ahead.
    return TZavoraPropertyPageForm::eventFilter(watched, event);
}

// ---- Detail lists

void TLinkmanPropertiesForm::familyAction(int tag)
{
    RowSource &family = m_data.adsLinkmanFamily;
    const QString field = QStringLiteral("Family");
    Prompter &prompter = Prompter::instance();
    // The input stops at the column's width.
    const int width = family.isOpen() ? family.field(field).size() : 0;
    switch (tag) {
    case 1:
        // An empty result means the prompt was cancelled, and then no row is added.
        if (const auto name = prompter.text(this, QStringLiteral("新增子女"), QStringLiteral("姓名"), QString(),
                                            QLineEdit::Normal, width))
            appendDetail(family, [&](RowSource &s) { s.setValue(field, *name); });
        break;
    case 2: {
        // Editing in an empty list starts from empty text rather than reading a row that is not
        // there.
        const QString current = family.isEmpty() ? QString() : family.value(field).toString();
        if (const auto name
            = prompter.text(this, QStringLiteral("子女"), QStringLiteral("姓名"), current, QLineEdit::Normal, width))
            editDetail(family, [&](RowSource &s) { s.setValue(field, *name); });
        break;
    }
    case 3:
        // Deletion asks nothing and happens only when there is a current row; it stays in the list
        // until the linkman is saved.
        if (!family.isEmpty())
            family.deleteRecord();
        break;
    }
}

// The buttons act on the grid that has the focus (they never take it), told
// apart by its tag; with the focus elsewhere they do nothing.
void TLinkmanPropertiesForm::otherAction(int tag)
{
    QWidget *focused = focusWidget();
    // Which grid holds the focus picks the list; for example, with the focus in dbgPublications,
    // grid is 2, and with it on any other control, grid is 0.
    const int grid = focused == dbgLikes ? 1 : focused == dbgPublications ? 2 : focused == dbgAcademies ? 3 : 0;
    if (grid == 0)
        return;
    RowSource &publications = m_data.adsLmReadPublications;
    const QString publication = QStringLiteral("Publication");
    // The width is read when the prompt opens, and it stays 0 while the list is closed.
    const auto publicationWidth = [&] { return publications.isOpen() ? publications.field(publication).size() : 0; };
    Prompter &prompter = Prompter::instance();
    if (tag == 3) {
        RowSource *source = grid == 1 ? &m_data.adsLinkmanLikes
                            : grid == 2 ? &publications
                                        : &m_data.adsLinkmanJoinAcademies;
        // Delete acts on the focused grid's list and does nothing when that list has no rows.
        if (!source->isEmpty())
            source->deleteRecord();
        return;
    }
    if (tag == 1) {
        if (grid == 1) {
            // The new hobby row is added only when PickLike returns true, with the key it chose.
            int like = 0;
            if (PickLike(m_data, like, this))
                appendDetail(m_data.adsLinkmanLikes, [like](RowSource &s) { s.setValue(QStringLiteral("LikeID"), like); });
        } else if (grid == 2) {
            if (const auto text = prompter.text(this, QStringLiteral("新增刊物"), QStringLiteral("刊物名称:"), QString(),
                                                QLineEdit::Normal, publicationWidth()))
                appendDetail(publications, [&](RowSource &s) { s.setValue(publication, *text); });
        } else {
            // Academies are added in their own dialog rather than through a prompt.
            NewAcademy(m_data, this);
        }
        return;
    }
    // Only publications and academies are edited here; with the focus in the hobby grid, edit does
    // nothing.
    if (grid == 2) {
        const QString current = publications.isEmpty() ? QString() : publications.value(publication).toString();
        if (const auto text = prompter.text(this, QStringLiteral("编缉刊物"), QStringLiteral("刊物名称:"), current,
                                            QLineEdit::Normal, publicationWidth()))
            editDetail(publications, [&](RowSource &s) { s.setValue(publication, *text); });
    } else if (grid == 3) {
        EditAcademy(m_data, this);
    }
}

void TLinkmanPropertiesForm::print()
{
    // The report is built for the user name held by the data module's guarder and shown as a
    // preview over this window.
    TLinkmanReport report(m_data, m_data.guarder().UserName);
    report.Preview(this);
}
