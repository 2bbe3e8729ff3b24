#include "sidebar.h"

#include "mainactions.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QRegularExpression>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Group
{
    const char *caption;
    bool largeIcons;
    QList<const char *> actions;
};

const QList<Group> &sideBarGroups()
{
    static const QList<Group> groups{
        {"费用管理", true,
         {"actnDataVisitBrowse", "actnDataPloiesExplorer", "actnDataOtherDailyExpense"}},
        {"销售管理", true,
         {"atnDataBusinessSales", "actnDataProductSalesBrowse", "atnDataBusinessCorps"}},
        {"客户资料", true, {"actnHospitalsExplorer", "actnLinkmansExplorer"}},
        {"公司内部", true,
         {"atnInsideDepartments", "atnInsideEmployees", "atnInsideTrains", "actnProductsExplorer"}},
        {"报表", false,
         {"actnReportsMonthCollect", "actnReportsMonthPersonalCollect",
          "actnReportsPersonalCollect", "actnReportsPloyDetail", "actnReportsQuarterCollect",
          "actnReportsQuarterPersonalCollect", "actnReportsVisitDetail",
          "actnReportsYearCollect"}},
        {"系统维护", true,
         {"actnFileUsersAndRights", "actnFileChangePassword", "actnFileDictionary"}},
    };
    return groups;
}

// Side bar items show the action's caption without its accelerator, as the
// original's side bar items named them ("活动", "推广", …), under a 32×32 icon
// (large) or beside a 16×16 one (small).
class SideBarButton : public QToolButton
{
public:
    SideBarButton(QAction *action, bool large, QWidget *parent)
        : QToolButton(parent)
    {
        setDefaultAction(action);
        setAutoRaise(true);
        setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        const int extent = large ? 32 : 16;
        setIconSize(QSize(extent, extent));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followCaption();
        connect(action, &QAction::changed, this, [this] { followCaption(); });
        // Runs after the action, which may have shown a modal window meanwhile.
        connect(this, &QToolButton::clicked, this, [this] { followMouse(); });
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            followMouse();
        return QToolButton::event(event);
    }

private:
    void followCaption()
    {
        QString caption = defaultAction()->text();
        static const QRegularExpression accelerator(QStringLiteral(R"(\(?&[A-Za-z]\)|\.\.\.$)"));
        caption.remove(accelerator);
        setText(caption);
    }

    // A modal window that opened over the button took the mouse's leaving with
    // it; drop the hover look unless the mouse is still over the button.
    void followMouse()
    {
        if (testAttribute(Qt::WA_UnderMouse) && !rect().contains(mapFromGlobal(QCursor::pos()))) {
            setAttribute(Qt::WA_UnderMouse, false);
            update();
        }
    }
};

} // namespace

SideBar::SideBar(const MainActions &actions, QWidget *parent)
    : QDockWidget(QStringLiteral("导航面板"), parent)
    , m_groups(new QToolBox(this))
{
    setObjectName(QStringLiteral("dxSideBar"));
    setFeatures(QDockWidget::DockWidgetClosable);
    for (const Group &group : sideBarGroups()) {
        auto *page = new QWidget(m_groups);
        auto *layout = new QVBoxLayout(page);
        layout->setSpacing(group.largeIcons ? 8 : 2);
        for (const char *name : group.actions)
            layout->addWidget(
                new SideBarButton(actions.action(QString::fromLatin1(name)), group.largeIcons, page));
        layout->addStretch();
        m_groups->addItem(page, QString::fromUtf8(group.caption));
    }
    m_groups->setCurrentIndex(0);
    setWidget(m_groups);
    setMinimumWidth(120);
}
