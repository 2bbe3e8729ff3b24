#pragma once

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "tempprogramfolder.h"

#include <QSqlDatabase>
#include <QVariant>

#include <optional>

// A book made from the model book with a few customers, connected through the
// data module and logged in as the administrator at the head office.
//
// Hospitals: 人民医院 (code H01; special departments 内科 and 外科, the product
// 阿莫西林, the competing product 竞品甲 of 对手公司, the linkmans 张三 and 李四)
// and 协和医院 (H02, nothing attached). Products: 阿莫西林 (in use) and 旧药
// (no longer in use). The linkman 张三 has the hobbies 读书 and 唱歌, the
// children 王一 and 王二, the publication 中华医学杂志 and the academy 医学会 as
// 理事; 李四 has the hobby 钓鱼.
class CustomerBook
{
public:
    // `prepare` runs on the book before it is connected (e.g. to empty a dictionary).
    explicit CustomerBook(const QStringList &prepare = {});
    ~CustomerBook();

    TZavoraData &data() { return *m_data; }
    QSqlDatabase db() const { return m_data->connection(); }
    // The first column of the first row of a statement on the book.
    QVariant value(const QString &sql, const QVariantList &values = {}) const;
    // The first column of every row, as text.
    QStringList column(const QString &sql, const QVariantList &values = {}) const;
    int count(const QString &table) const;

    static const QString renmin;   // 人民医院
    static const QString xiehe;    // 协和医院
    static const QString zhangsan; // 张三
    static const QString lisi;     // 李四
    static const int amoxicillin;  // 阿莫西林
    static const int oldDrug;      // 旧药

private:
    std::optional<TempProgramFolder> m_folder;
    std::optional<TZavoraGuarder> m_guarder;
    std::optional<TZavoraData> m_data;
};

class QWidget;
// Gives the widget the input focus as a click would, its window made the active one.
void giveFocus(QWidget *widget);
// Selects the entry showing `text` in a combo box as the user would.
class QComboBox;
void chooseEntry(QComboBox *combo, const QString &text);
