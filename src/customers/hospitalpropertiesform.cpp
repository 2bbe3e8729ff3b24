/*
 * The hospital property window. Its pages are bound to adsHospitals and to four detail lists that
 * follow the current hospital. RowSourceWatch objects call updateButtons on changes to any of
 * these sources, which keeps the add/edit/delete buttons in step. Special departments and products
 * are edited through detailAction, which asks a pick dialog for the value and then appends or
 * edits through CustomerForms. Linkmans are edited in their own window and re-read afterwards.
 * Linkman deletions are remembered and applied again on each re-read.
 */
#include "hospitalpropertiesform.h"

#include "browseform.h"
#include "customerforms.h"
#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "guarded.h"
#include "hospitals.h"
#include "linkmans.h"
#include "rowsourcewatch.h"
#include "zvrdbgrid.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CustomerForms;

namespace {
const QString hospitalKey = QStringLiteral("HospitalID");
const QString linkmanKey = QStringLiteral("LinkmanID");

QString addLinkmanHint(bool allowed)
{
    // The refusal text explains why adding is off while the hospital is still being inserted.
    return allowed ? QStringLiteral("新增本医院的联系人")
                   : QStringLiteral("新医院尚未保存：请先按“确定”保存医院，再打开它添加联系人。");
}
} // namespace

THospitalPropertiesForm::THospitalPropertiesForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyPageForm(parent)
    , m_data(book)
{
    setWindowTitle(QStringLiteral("医院"));
    setDataSource(&book.adsHospitals);
    PageControl->addTab(createGeneralPage(), QStringLiteral("常规"));
    PageControl->addTab(createDetailsPage(), QStringLiteral("详细资料"));
    PageControl->addTab(createContactPage(), QStringLiteral("联系方式"));
    PageControl->addTab(createSpecialDepartmentsPage(), QStringLiteral("特色科室"));
    PageControl->addTab(createProductsPage(), QStringLiteral("产品资料"));
    PageControl->addTab(createLinkmansPage(), QStringLiteral("联系人"));

    // The three lists follow the current hospital (the data module sets their key).
    for (RowSource *detail : {&book.adsHspSpecialDepartments, &book.adsHspCompetitiveProducts,
                              &book.adsHospitalProducts})
        if (!detail->isOpen())
            detail->open();
    // Watching all five sources means any row move, insert or delete on them refreshes the
    // buttons.
    for (RowSource *watched : {&book.adsHospitals, &book.adsHspSpecialDepartments, &book.adsHospitalProducts,
                               &book.adsHspCompetitiveProducts, &book.adsHospitalLinkmans})
        m_watches.push_back(std::make_unique<RowSourceWatch>(watched, [this] { updateButtons(); }));

    setDetailLists({&book.adsHspSpecialDepartments, &book.adsHspCompetitiveProducts, &book.adsHospitalProducts,
                    &book.adsHospitalLinkmans});
    // Only user edits update the title; text set by the data layer leaves it unchanged.
    connect(dbeName, &QLineEdit::textEdited, this,
            [this](const QString &text) { setWindowTitle(QStringLiteral("医院 - ") + text); });
    setFixedSize(520, 400);
    // Sets the initial button state before any watch has fired.
    updateButtons();
}

THospitalPropertiesForm::~THospitalPropertiesForm() = default;

// ---- Pages

QWidget *THospitalPropertiesForm::createGeneralPage()
{
    RowSource *h = &m_data.adsHospitals;
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    QFormLayout *form = nullptr;

    // formGroup rebinds `form` to the new group's layout, so each addRow below goes into the
    // latest group.
    layout->addWidget(formGroup(QStringLiteral("名称"), form, page), 0, 0, 1, 2);
    auto *code = new DBEdit(h, QStringLiteral("Code"), page);
    code->setObjectName(QStringLiteral("dbeCode"));
    dbeName = new DBEdit(h, QStringLiteral("Name"), page);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    form->addRow(QStringLiteral("编码:"), code);
    form->addRow(QStringLiteral("名称:"), dbeName);

    layout->addWidget(formGroup(QStringLiteral("评价"), form, page), 1, 0);
    // The key field names differ between hospital and dictionary here and below, and are used
    // exactly as the tables name them.
    form->addRow(QStringLiteral("用药评价:"), dictionaryList(h, QStringLiteral("UseAppraiseID"), &m_data.adsSUsingAppraises,
                                                        QStringLiteral("UseAppraiseID"), page));
    form->addRow(QStringLiteral("潜力评级:"),
                 dictionaryList(h, QStringLiteral("PotentialAppraiseID"), &m_data.adsSPotentialAppraises,
                                QStringLiteral("PoteApprID"), page));

    layout->addWidget(formGroup(QStringLiteral("等级与特色"), form, page), 1, 1);
    form->addRow(QStringLiteral("等级:"), dictionaryList(h, QStringLiteral("HspGradeID"), &m_data.adsSHspGrades,
                                                    QStringLiteral("HspGradeID"), page));
    form->addRow(QStringLiteral("特色:"), dictionaryList(h, QStringLiteral("HspFeatureID"), &m_data.adsSHspFeatures,
                                                    QStringLiteral("HospitalFetureID"), page));

    auto *remarkGroup = new QGroupBox(QStringLiteral("备注"), page);
    auto *remarkLayout = new QVBoxLayout(remarkGroup);
    auto *remark = new DBMemo(h, QStringLiteral("Remark"), remarkGroup);
    remark->setTabChangesFocus(true);
    remarkLayout->addWidget(remark);
    layout->addWidget(remarkGroup, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *THospitalPropertiesForm::createDetailsPage()
{
    RowSource *h = &m_data.adsHospitals;
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    QFormLayout *form = nullptr;
    // Every field on this page is a plain DBEdit bound to the hospital row.
    const auto edit = [h, page](const char *field) { return new DBEdit(h, QString::fromLatin1(field), page); };

    layout->addWidget(formGroup(QStringLiteral("医生数目"), form, page), 0, 0);
    form->addRow(QStringLiteral("主治医生数:"), edit("ChargeDoctorNum"));
    form->addRow(QStringLiteral("住院医生数:"), edit("InDoctorNum"));
    layout->addWidget(formGroup(QStringLiteral("门诊及床位"), form, page), 0, 1);
    form->addRow(QStringLiteral("日门诊量:"), edit("DailyQty"));
    form->addRow(QStringLiteral("床位数:"), edit("BedNum"));
    layout->addWidget(formGroup(QStringLiteral("处方限额"), form, page), 1, 0);
    form->addRow(QStringLiteral("门诊处方限额:"), edit("OutLimit"));
    form->addRow(QStringLiteral("住院处方限额:"), edit("InLimit"));
    layout->addWidget(formGroup(QStringLiteral("药物采购"), form, page), 1, 1);
    form->addRow(QStringLiteral("年西药采购量:"), edit("StockMoney"));
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *THospitalPropertiesForm::createContactPage()
{
    RowSource *h = &m_data.adsHospitals;
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("地区:"),
                 dictionaryList(h, QStringLiteral("AreaID"), &m_data.adsSAreas, QStringLiteral("AreaID"), page));
    form->addRow(QStringLiteral("地址:"), new DBEdit(h, QStringLiteral("Address"), page));
    form->addRow(QStringLiteral("邮政编码:"), new DBEdit(h, QStringLiteral("Postalcode"), page));
    form->addRow(QStringLiteral("电话:"), new DBEdit(h, QStringLiteral("Telphone"), page));
    form->addRow(QStringLiteral("传真:"), new DBEdit(h, QStringLiteral("Fax"), page));
    return page;
}

QWidget *THospitalPropertiesForm::createSpecialDepartmentsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("特色科室:"), page), 0, 0);
    dbgHspSpecialDepartments = detailGrid(&m_data.adsHspSpecialDepartments, QStringLiteral("dbgHspSpecialDepartments"), page);
    layout->addWidget(dbgHspSpecialDepartments, 1, 0);
    auto *buttons = new QVBoxLayout;
    const QStringList texts{QStringLiteral("添加(&A)..."), QStringLiteral("编缉(&E)..."), QStringLiteral("删除(&D)")};
    // Tags 1, 2 and 3 mean add, edit and delete in detailAction; m_specialButtons keeps them in
    // that order.
    for (int tag = 1; tag <= 3; ++tag) {
        QPushButton *button = detailButton(texts[tag - 1], tag, page);
        m_specialButtons << button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, guarded([this, tag] { specialDepartmentAction(tag); }));
    }
    buttons->addStretch();
    layout->addLayout(buttons, 1, 1);
    // Grid edit and add requests take the same path as the edit and add buttons.
    connect(dbgHspSpecialDepartments, &TZvrDBGrid::editRequested, this,
            guarded([this] { specialDepartmentAction(2); }));
    connect(dbgHspSpecialDepartments, &TZvrDBGrid::addRequested, this,
            guarded([this] { specialDepartmentAction(1); }));
    return page;
}

QWidget *THospitalPropertiesForm::createProductsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("现有我公司产品:"), page));
    dbgProducts = detailGrid(&m_data.adsHospitalProducts, QStringLiteral("dbgProducts"), page);
    layout->addWidget(dbgProducts);
    layout->addWidget(new QLabel(QStringLiteral("与我公司竞争的产品:"), page));
    dbgHspCompetitiveProducts = detailGrid(&m_data.adsHspCompetitiveProducts, QStringLiteral("dbgHspCompetitiveProducts"), page);
    layout->addWidget(dbgHspCompetitiveProducts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList texts{QStringLiteral("添加(&A)..."), QStringLiteral("编缉(&E)..."), QStringLiteral("删除(&D)")};
    for (int tag = 1; tag <= 3; ++tag) {
        QPushButton *button = detailButton(texts[tag - 1], tag, page);
        m_productButtons << button;
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, guarded([this, tag] { productAction(tag); }));
    }
    layout->addLayout(buttons);
    // The event filter tracks which of the two product grids last had focus, because the one
    // button row serves both.
    for (TZvrDBGrid *grid : {static_cast<TZvrDBGrid *>(dbgProducts), static_cast<TZvrDBGrid *>(dbgHspCompetitiveProducts)}) {
        grid->installEventFilter(this);
        connect(grid, &TZvrDBGrid::editRequested, this, guarded([this] { productAction(2); }));
        connect(grid, &TZvrDBGrid::addRequested, this, guarded([this] { productAction(1); }));
    }
    return page;
}

QWidget *THospitalPropertiesForm::createLinkmansPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    mdgLinkmans = detailGrid(&m_data.adsHospitalLinkmans, QStringLiteral("mdgLinkmans"), page);
    layout->addWidget(mdgLinkmans, 1);
    auto *buttons = new QVBoxLayout;
    btnAddLinkman = detailButton(QStringLiteral("添加(&A)..."), 1, page);
    btnDeleteLinkman = detailButton(QStringLiteral("删除(&D)"), 3, page);
    btnEditLinkman = detailButton(QStringLiteral("编辑(&E)..."), 2, page);
    buttons->addWidget(btnAddLinkman);
    buttons->addWidget(btnDeleteLinkman);
    buttons->addWidget(btnEditLinkman);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btnAddLinkman, &QPushButton::clicked, this, guarded([this] { addLinkman(); }));
    connect(btnEditLinkman, &QPushButton::clicked, this, guarded([this] { editLinkman(); }));
    connect(btnDeleteLinkman, &QPushButton::clicked, this, guarded([this] { deleteLinkman(); }));
    // A grid edit request goes through only while the edit button is enabled.
    connect(mdgLinkmans, &TZvrDBGrid::editRequested, this, guarded([this] {
        if (btnEditLinkman->isEnabled())
            editLinkman();
    }));
    return page;
}

bool THospitalPropertiesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-in on one of the two product grids changes the active grid; other events pass
    // through unchanged.
    if (event->type() == QEvent::FocusIn && (watched == dbgProducts || watched == dbgHspCompetitiveProducts)) {
        m_activeDetailGrid = static_cast<TZvrDBGrid *>(watched);
        updateButtons();
    }
    return TZavoraPropertyPageForm::eventFilter(watched, event);
}

// ---- Detail lists

void THospitalPropertiesForm::detailAction(RowSource &detail, int tag,
                                           const std::function<std::optional<Setter>(bool editing)> &pick)
{
    // Other tag values do nothing.
    switch (tag) {
    case 1:
        if (const auto set = pick(false))
            appendDetail(detail, *set);
        break;
    case 2:
        // The pick dialog preloads the current row only when there is one. On an empty list the
        // edit becomes a new row, started from the pick's defaults.
        if (const auto set = pick(!detail.isEmpty()))
            editDetail(detail, *set);
        break;
    case 3:
        // Delete is a no-op on an empty list.
        if (!detail.isEmpty())
            detail.deleteRecord();
        break;
    }
}

void THospitalPropertiesForm::specialDepartmentAction(int tag)
{
    RowSource &departments = m_data.adsHspSpecialDepartments;
    detailAction(departments, tag, [&](bool editing) -> std::optional<Setter> {
        const QString field = QStringLiteral("HspSpecialDepartmenttID");
        // A new entry starts with 0, which the pick dialog receives as the current department.
        int department = editing ? departments.value(field).toInt() : 0;
        if (!PickHospitalDepartment(m_data, department, {}, this))
            return {};
        // The setter captures the picked value by copy, so it is still valid when editDetail calls
        // it after the pick has returned.
        return [field, department](RowSource &s) { s.setValue(field, department); };
    });
}

void THospitalPropertiesForm::productAction(int tag)
{
    // With no product grid focused yet, m_activeDetailGrid matches neither grid and nothing
    // happens.
    if (m_activeDetailGrid == dbgProducts) {
        RowSource &products = m_data.adsHospitalProducts;
        detailAction(products, tag, [&](bool editing) -> std::optional<Setter> {
            const QString field = QStringLiteral("ProductID");
            int product = editing ? products.value(field).toInt() : 0;
            if (!PickProduct(m_data, product, {}, this))
                return {};
            return [field, product](RowSource &s) { s.setValue(field, product); };
        });
    } else if (m_activeDetailGrid == dbgHspCompetitiveProducts) {
        RowSource &competitors = m_data.adsHspCompetitiveProducts;
        detailAction(competitors, tag, [&](bool editing) -> std::optional<Setter> {
            // A new one starts from texts that say what to type.
            QString product = QStringLiteral("竞争产品名称");
            QString corporation = QStringLiteral("竞争公司名称");
            if (editing) {
                product = competitors.value(QStringLiteral("Product")).toString();
                corporation = competitors.value(QStringLiteral("CompCorp")).toString();
            }
            if (!PickCompetitiveProduct(product, corporation, {}, this))
                return {};
            return [product, corporation](RowSource &s) {
                s.setValue(QStringLiteral("Product"), product);
                s.setValue(QStringLiteral("CompCorp"), corporation);
            };
        });
    }
}

// ---- Linkmans

void THospitalPropertiesForm::addLinkman()
{
    // A linkman refers to a saved hospital; the button is off until there is one.
    if (m_data.adsHospitals.state() == RowSourceState::Insert)
        return;
    // The hospital key is passed as GUID text; the list is re-read only when the linkman window
    // reports a save.
    if (NewHospitalLinkman(m_data, guidText(m_data.adsHospitals.value(hospitalKey)), this))
        rereadLinkmans();
}

void THospitalPropertiesForm::editLinkman()
{
    RowSource &linkmans = m_data.adsHospitalLinkmans;
    if (!linkmans.isOpen() || linkmans.isEmpty())
        return;
    if (EditLinkman(m_data, guidText(linkmans.value(linkmanKey)), this))
        rereadLinkmans();
}

void THospitalPropertiesForm::deleteLinkman()
{
    RowSource &linkmans = m_data.adsHospitalLinkmans;
    if (!linkmans.isOpen() || linkmans.isEmpty())
        return;
    const QString key = guidText(linkmans.value(linkmanKey));
    // The row is removed here only; its key is kept so rereadLinkmans can delete it again after a
    // refresh.
    linkmans.deleteRecord();
    m_heldLinkmanDeletes << key;
}

// Re-reads the list after the linkman window saved, on the linkman it saved,
// with the deletions still held here deleted again.
void THospitalPropertiesForm::rereadLinkmans()
{
    RowSource &linkmans = m_data.adsHospitalLinkmans;
    // The key of the linkman the linkman window last worked on, read from adsLinkmans, so the list
    // can return to it.
    const QVariant saved = m_data.adsLinkmans.isOpen() ? m_data.adsLinkmans.value(linkmanKey) : QVariant();
    // Controls stay frozen through the refresh, the repeated deletions and the locate. They are
    // re-enabled on the error path too.
    linkmans.disableControls();
    try {
        RefreshDataSet(linkmans);
        QStringList stillHeld;
        for (const QString &key : std::as_const(m_heldLinkmanDeletes)) {
            // Keys no longer found after the refresh are dropped, so held deletions only shrink.
            if (linkmans.locate(linkmanKey, key)) {
                linkmans.deleteRecord();
                stillHeld << key;
            }
        }
        m_heldLinkmanDeletes = stillHeld;
        // When the saved linkman is among the held deletions, the locate does not find it and the
        // current row stays where the refresh left it.
        if (saved.isValid())
            linkmans.locate(linkmanKey, guidText(saved));
    } catch (...) {
        linkmans.enableControls();
        throw;
    }
    linkmans.enableControls();
}

void THospitalPropertiesForm::updateButtons()
{
    // Adding a linkman needs a stored hospital row; see addLinkman.
    const bool saved = m_data.adsHospitals.state() != RowSourceState::Insert;
    btnAddLinkman->setEnabled(saved);
    btnAddLinkman->setToolTip(addLinkmanHint(saved));
    const RowSource &linkmans = m_data.adsHospitalLinkmans;
    const bool anyLinkman = linkmans.isOpen() && !linkmans.isEmpty();
    btnEditLinkman->setEnabled(anyLinkman);
    btnDeleteLinkman->setEnabled(anyLinkman);

    const RowSource &departments = m_data.adsHspSpecialDepartments;
    // Index 2 is the delete button (tag 3); add and edit always stay enabled.
    m_specialButtons[2]->setEnabled(departments.isOpen() && !departments.isEmpty());

    // The product buttons work on the last focused product grid's source; none is active before
    // either grid has had focus.
    const RowSource *active = m_activeDetailGrid ? m_activeDetailGrid->rowSource() : nullptr;
    for (QPushButton *button : std::as_const(m_productButtons)) {
        button->setEnabled(active != nullptr);
        button->setToolTip(active ? QString() : QStringLiteral("请先点选上面的一个列表"));
    }
    // Delete is enabled only when the active list is open and has a row, overriding the enabling
    // from the loop.
    m_productButtons[2]->setEnabled(active && active->isOpen() && !active->isEmpty());
}
