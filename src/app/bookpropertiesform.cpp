#include "bookpropertiesform.h"

#include "dbcontrols.h"
#include "formhelpers.h"
#include "rowsource/rowsource.h"
#include "guarded.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TZvrBookPropertiesForm::TZvrBookPropertiesForm(RowSource *corporations, RowSource *areas, QWidget *parent)
    : TCustomSaleForm(parent)
    , pages(new QTabWidget(this))
    , m_corporations(corporations)
{
    setWindowTitle(QStringLiteral("账套选项"));

    auto *company = new QWidget(pages);
    auto *form = new QFormLayout(company);
    form->addRow(QStringLiteral("名称:"), new DBEdit(corporations, QStringLiteral("Name"), company));
    form->addRow(QStringLiteral("地区:"), new DBLookupComboBox(corporations, QStringLiteral("AreaID"), areas,
                                                               QStringLiteral("AreaID"),
                                                               QStringLiteral("Description"), company));
    form->addRow(QStringLiteral("地址:"), new DBEdit(corporations, QStringLiteral("Address"), company));
    form->addRow(QStringLiteral("电话:"), new DBEdit(corporations, QStringLiteral("Telphone"), company));
    form->addRow(QStringLiteral("邮编:"), new DBEdit(corporations, QStringLiteral("Postalcode"), company));
    form->addRow(QStringLiteral("传真:"), new DBEdit(corporations, QStringLiteral("Fax"), company));
    pages->addTab(company, QStringLiteral("公司资料"));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] { accept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    setFixedSize(420, 300);
}

void TZvrBookPropertiesForm::accept()
{
    const RowSourceState state = m_corporations->state();
    if (state == RowSourceState::Edit || state == RowSourceState::Insert)
        m_corporations->post();
    TCustomSaleForm::accept();
}

// Every way out but OK (取消, the close box, Esc) drops a pending edit.
void TZvrBookPropertiesForm::done(int result)
{
    if (result != ModalResult::Ok && m_corporations->isOpen()
        && m_corporations->state() != RowSourceState::Browse)
        m_corporations->cancel();
    TCustomSaleForm::done(result);
}

bool EditBookOptions(RowSource *corporations, RowSource *areas)
{
    corporations->close();
    corporations->open();
    TZvrBookPropertiesForm form(corporations, areas);
    return ShowModalForm(&form);
}
