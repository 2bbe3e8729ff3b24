#pragma once

class QWidget;
class TZavoraData;

// The open operations of the product window: each runs TProductPropertiesForm
// modally on adsProducts and returns true when it closed with "确定".
bool NewProduct(TZavoraData &data, QWidget *parent = nullptr);
// Throws "Product not found" when adsProducts holds no product with that key.
bool EditProduct(TZavoraData &data, int productId, QWidget *parent = nullptr);
