/*
 * Opens the product window on a new or an existing row of adsProducts. Both entry points open the
 * source if it is closed, make the wanted row current by appending or locating it, and then call
 * runProductForm. That function reads the current name for the caption and passes a form factory
 * to RecordForms::openCurrent.
 */
#include "products.h"

#include "book/errors.h"
#include "datamodule/zavoradata.h"
#include "productpropertiesform.h"

namespace {

bool runProductForm(TZavoraData &data, QWidget *parent)
{
    RowSource &products = data.adsProducts;
    // The caption is taken from the current row before the form exists and is captured by value.
    // For a new row it is "产品 - " followed by whatever the appended row holds in Name.
    const QString caption = QStringLiteral("产品 - ") + products.value(QStringLiteral("Name")).toString();
    return RecordForms::openCurrent(products, [&data, parent, caption] {
        auto form = std::make_unique<TProductPropertiesForm>(data, parent);
        form->setWindowTitle(caption);
        return form;
    });
}

} // namespace

bool NewProduct(TZavoraData &data, QWidget *parent)
{
    RowSource &products = data.adsProducts;
    if (!products.isOpen())
        products.open();
    products.append();
    return runProductForm(data, parent);
}

bool EditProduct(TZavoraData &data, int productId, QWidget *parent)
{
    RowSource &products = data.adsProducts;
    if (!products.isOpen())
        products.open();
    // If the key is not found, the function throws and no window opens.
    if (!products.locate(QStringLiteral("ProductID"), productId))
        throw ZavoraError(QStringLiteral("Product not found"));
    return runProductForm(data, parent);
}
