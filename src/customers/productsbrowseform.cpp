/*
 * Grid of adsProducts whose columns come from the "products" list view. Add and edit open the
 * product window through NewProduct and EditProduct, and their results are ignored.
 */
#include "productsbrowseform.h"

#include "datamodule/listviews.h"
#include "datamodule/zavoradata.h"
#include "products.h"

TProductsBrowseForm::TProductsBrowseForm(TZavoraData &book, QWidget *parent)
    : TZavoraGridBrowseForm(parent)
    , m_data(book)
{
    setWindowTitle(QStringLiteral("产品"));
    setGridSource(&book.adsProducts);
    setSelectedFields(findListView(QStringLiteral("products"))->selectedFields);
}

void TProductsBrowseForm::addRecord()
{
    NewProduct(m_data, this);
}

void TProductsBrowseForm::editRecord()
{
    // The key is read as an int from the grid's current row.
    EditProduct(m_data, m_data.adsProducts.value(QStringLiteral("ProductID")).toInt(), this);
}
