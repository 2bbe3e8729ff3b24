/*
 * Builds the single "常规" page of the product window, with every control bound by column name to
 * adsProducts. A form layout of DBEdits and the active checkbox fills the left column across two
 * grid rows; the photo sits top right with the paste button under it. Pasting goes through
 * guarded. The title follows the name as the user types it. The window has a fixed size.
 */
#include "productpropertiesform.h"

#include "datamodule/zavoradata.h"
#include "dbcontrols.h"
#include "guarded.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TProductPropertiesForm::TProductPropertiesForm(TZavoraData &book, QWidget *parent)
    : TZavoraPropertyPageForm(parent)
{
    // All controls bind to this row source, so they show and edit whichever row is current when
    // the window runs.
    RowSource *products = &book.adsProducts;
    setDataSource(products);
    setWindowTitle(QStringLiteral("产品"));

    auto *page = new QWidget;
    PageControl->addTab(page, QStringLiteral("常规"));
    auto *grid = new QGridLayout(page);

    auto *fields = new QFormLayout;
    auto *code = new DBEdit(products, QStringLiteral("Code"), page);
    dbeName = new DBEdit(products, QStringLiteral("Name"), page);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    fields->addRow(QStringLiteral("产品代码:"), code);
    fields->addRow(QStringLiteral("名称:"), dbeName);
    fields->addRow(QStringLiteral("剂型"), new DBEdit(products, QStringLiteral("Type"), page));
    fields->addRow(QStringLiteral("剂量:"), new DBEdit(products, QStringLiteral("Dosage"), page));
    fields->addRow(QStringLiteral("包装:"), new DBEdit(products, QStringLiteral("Pack"), page));
    fields->addRow(QStringLiteral("单位"), new DBEdit(products, QStringLiteral("Unit"), page));
    fields->addRow(QStringLiteral("单价:"), new DBEdit(products, QStringLiteral("Price"), page));
    auto *active = new DBCheckBox(products, QStringLiteral("Active"), QStringLiteral("使用中"), page);
    active->setObjectName(QStringLiteral("dbcActive"));
    fields->addRow(QString(), active);
    // Spanning both grid rows lets the photo and the paste button stack beside the fields.
    grid->addLayout(fields, 0, 0, 2, 1);

    dbiPhoto = new DBImage(products, QStringLiteral("Photo"), page);
    dbiPhoto->setObjectName(QStringLiteral("dbiPhoto"));
    // The photo keeps a fixed 140×140 area and does not resize with its image.
    dbiPhoto->setFixedSize(140, 140);
    dbiPhoto->setToolTip(QStringLiteral("产品照片；右键可从文件载入或清除"));
    grid->addWidget(dbiPhoto, 0, 1, Qt::AlignTop);
    btnPaste = new QPushButton(QStringLiteral("粘贴(&P)"), page);
    btnPaste->setObjectName(QStringLiteral("btnPaste"));
    // With auto-default off, Enter in a field does not trigger a paste.
    btnPaste->setAutoDefault(false);
    btnPaste->setToolTip(QStringLiteral("把剪贴板中的图片作为产品照片"));
    grid->addWidget(btnPaste, 1, 1, Qt::AlignTop | Qt::AlignHCenter);
    // Only the fields column stretches, so the photo column keeps the image's width.
    grid->setColumnStretch(0, 1);

    // The paste runs through the guarded wrapper instead of being connected directly.
    connect(btnPaste, &QPushButton::clicked, this, guarded([this] { dbiPhoto->pasteFromClipboard(); }));
    // textEdited fires only on user edits, not when the control loads the row, so the caller must
    // set the initial title.
    connect(dbeName, &QLineEdit::textEdited, this,
            [this](const QString &text) { setWindowTitle(QStringLiteral("产品 - ") + text); });
    setFixedSize(460, 340);
    // Code comes before name in the tab order, whatever order the widgets were created in.
    setTabOrder(code, dbeName);
}
