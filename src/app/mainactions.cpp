/*
 * Builds one QAction per row of actionTable. Each action is owned by this object, can be found by
 * its object name, and keeps its row's category and tag as dynamic properties. MarkBookActions
 * then makes the tags of book-dependent actions negative. updateEnabled uses that sign to enable
 * those actions only while a book is open. category() and tag() read the properties back for any
 * caller that holds only the QAction.
 */
#include "mainactions.h"

#include <QAction>
#include <QKeySequence>

namespace {

// One row of the table: object name, category, tag and UTF-8 caption; key is a shortcut, and
// Key_unknown means none.
struct ActionRow
{
    const char *name;
    const char *category;
    // Read back through tag(). The Window rows carry the arrangement code that the main window's
    // arrangeChildren takes, the Reports rows a number of their own each, and every other row 0.
    int tag;
    const char *caption;
    Qt::Key key = Qt::Key_unknown;
};

// The action list, in its order.
const ActionRow actionTable[] = {
    {"atnFileOpen", "File", 0, "打开账套(&O)..."},
    {"atnFileClose", "File", 0, "关闭账套(&C)"},
    {"atnFileLogout", "File", 0, "更换用户(&O)..."},
    {"actnFileChangePassword", "File", 0, "更改密码(&C)..."},
    {"actnFileUsersAndRights", "File", 0, "用户与权限(&U)..."},
    {"actnFileDictionary", "File", 0, "字典配置(&D)..."},
    {"atnFileOptions", "File", 0, "账套选项(&B)..."},
    {"actnFileSynchronize", "File", 0, "资料更新(&S)..."},
    {"atnFileMakeOfficeReplica", "File", 0, "创建办事处数据库(&M)..."},
    {"actnFileCreateReplica", "File", 0, "创建副本(&R)..."},
    {"atnFileExit", "File", 0, "退出(&X)"},
    {"atnViewCustomize", "View", 0, "自定义视图(&C)..."},
    {"actnDataVisitBrowse", "Data", 0, "活动(&V)"},
    {"actnDataPloiesExplorer", "Data", 0, "推广(&P)"},
    {"actnDataOtherDailyExpense", "Data", 0, "其他开支(&O)"},
    {"atnDataBusinessSales", "Data", 0, "商业销售(&B)"},
    {"actnDataProductSalesBrowse", "Data", 0, "实际销售(&C)"},
    {"atnDataBusinessCorps", "Data", 0, "商业公司(&U)"},
    {"actnHospitalsExplorer", "Hospital", 0, "医院(&H)"},
    {"actnLinkmansExplorer", "Hospital", 0, "联系人(&L)"},
    {"actnProductsExplorer", "Inside", 0, "产品(&P)"},
    {"actnInsideExplorer", "Inside", 0, "人事(&M)"},
    {"atnInsideTrains", "Inside", 0, "培训(&T)"},
    {"atnInsideDepartments", "Inside", 0, "部门/办事处(&D)"},
    {"atnInsideEmployees", "Inside", 0, "员工资料(&E)"},
    {"atnViewNavigator", "View", 0, "导航面板(&N)"},
    {"atnViewStatusBar", "View", 0, "状态栏(&S)"},
    {"actnReportsYearCollect", "Reports", 1, "年度费用汇总..."},
    {"actnReportsQuarterCollect", "Reports", 2, "季度费用汇总..."},
    {"actnReportsMonthCollect", "Reports", 3, "月份费用汇总..."},
    {"actnReportsPersonalCollect", "Reports", 4, "个人费用汇总..."},
    {"actnReportsMonthPersonalCollect", "Reports", 7, "月份人个费用..."},
    {"actnReportsQuarterPersonalCollect", "Reports", 8, "季度个人费用..."},
    {"actnReportsVisitDetail", "Reports", 5, "活动费用明细..."},
    {"actnReportsPloyDetail", "Reports", 6, "推广费用明细..."},
    {"actnToolsCalcuLator", "Tools", 0, "计算器(&C)...", Qt::Key_F5},
    {"atnToolsUpdateSpell", "Tools", 0, "重建拼音码(&P)..."},
    {"actnWindowCascade", "Window", 1, "层贴(&C)"},
    {"actnWindowTileHorizontal", "Window", 3, "横向平铺(&T)"},
    {"actnWindowTileVertical", "Window", 2, "纵向平铺(&V)"},
    {"actnWindowArrangeIcons", "Window", 4, "重排图标(&A)"},
    {"atnHelpHomePage", "Help", 0, "Tarsimo 主页(&M)"},
    {"atnHelpProductCustomize", "Help", 0, "定制软件(&C)..."},
    {"atnHelpQuestionReport", "Help", 0, "问题反馈(&Q)"},
    {"actnHelpAbout", "Help", 0, "关于(&A)..."},
};

// Names of the dynamic properties under which each action keeps its row's category and tag.
constexpr char categoryProperty[] = "category";
constexpr char tagProperty[] = "tag";

} // namespace

MainActions::MainActions(QObject *parent)
    : QObject(parent)
{
    for (const ActionRow &row : actionTable) {
        auto *action = new QAction(QString::fromUtf8(row.caption), this);
        const QString name = QString::fromLatin1(row.name);
        action->setObjectName(name);
        action->setProperty(categoryProperty, QString::fromLatin1(row.category));
        action->setProperty(tagProperty, row.tag);
        // With ApplicationShortcut the key works while any window of the application is active,
        // not only the main window.
        if (row.key != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(row.key));
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        m_actions.append(action);
        m_byName.insert(name, action);
    }
    // The two View toggles start checked; the main window ties them to the navigator dock and the
    // status bar.
    for (const char *name : {"atnViewNavigator", "atnViewStatusBar"}) {
        QAction *check = action(QString::fromLatin1(name));
        check->setCheckable(true);
        check->setChecked(true);
    }
}

QAction *MainActions::action(const QString &name) const
{
    QAction *found = m_byName.value(name);
    // Debug builds stop on an unknown name; otherwise QHash::value returns null for it.
    Q_ASSERT_X(found, "MainActions::action", qPrintable(name));
    return found;
}

QString MainActions::category(const QAction *action)
{
    return action->property(categoryProperty).toString();
}

int MainActions::tag(const QAction *action)
{
    return action->property(tagProperty).toInt();
}

void MainActions::MarkBookActions()
{
    // Every action is enabled first, and updateEnabled later narrows the marked ones.
    for (QAction *action : std::as_const(m_actions)) {
        action->setEnabled(true);
        const QString name = action->objectName();
        // The category is compared upper-cased, so "Help" matches "HELP".
        const QString group = category(action).toUpper();
        // Open, Exit, every Help and Window action, View apart from 自定义视图 and Tools apart from
        // 重建拼音码 work without a book; every other action is marked.
        const bool needsNoBook = name == QLatin1String("atnFileOpen")
                                 || name == QLatin1String("atnFileExit")
                                 || group == QLatin1String("HELP")
                                 || group == QLatin1String("WINDOW")
                                 || (group == QLatin1String("VIEW")
                                     && name != QLatin1String("atnViewCustomize"))
                                 || (group == QLatin1String("TOOLS")
                                     && name != QLatin1String("atnToolsUpdateSpell"));
        if (!needsNoBook)
            action->setProperty(tagProperty, int(quint32(tag(action)) | 0x80000000u));
    }
}

void MainActions::updateEnabled(bool bookOpen, bool listWindowActive)
{
    // Actions with a non-negative tag keep whatever enabled state they have.
    for (QAction *action : std::as_const(m_actions))
        if (tag(action) < 0)
            action->setEnabled(bookOpen);
    QAction *customize = action(QStringLiteral("atnViewCustomize"));
    // 自定义视图 is itself marked, so after the loop it is enabled only with a book; this line also
    // requires an active list window.
    customize->setEnabled(customize->isEnabled() && listWindowActive);
}
