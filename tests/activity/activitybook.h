#pragma once

#include "datamodule/zavoradata.h"
#include "datamodule/zavoraguarder.h"
#include "formhelpers.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class TempProgramFolder;

// A book made from the model book, logged in as the administrator under the
// head office or under office A, with a few records:
//
//   units      head office > 办事处A (office) > 部门A1; head office > 部门B
//   employees  张三, 李四 (部门A1), 王五 (办事处A), 赵六 (部门B)
//   hospitals  协和医院 (办事处A) with the linkman 刘医生; product 甲药 (spell "JY")
//   visits     张三 100.00 and 李四 200.50 in 办事处A's scope, 赵六 50 in 部门B's
//   expenses   张三 30.00, 赵六 12.34
//   promotion  学术会 hosted by 办事处A: 张三 60, 李四 40
class ActivityBook
{
public:
    enum class Login { HeadOffice, OfficeA };
    explicit ActivityBook(Login login = Login::HeadOffice);
    ~ActivityBook();

    TZavoraData &data() { return *m_data; }
    QSqlDatabase db() const { return m_data->connection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    void exec(const QString &sql, const QVariantList &values = {}) const;

    static QString employeeId(const QString &name);
    static const QString officeA;
    static const QString unitA1;
    static const QString unitB;
    static const QString hospital;
    static const QString linkman;
    static const QString ploy;

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TZavoraGuarder> m_guarder;
    std::unique_ptr<TZavoraData> m_data;
};

// The main window's status bar as the list windows write it, while it lives.
class StatusPanels : public ChildFormHost
{
public:
    StatusPanels();
    ~StatusPanels() override;
    void addChildForm(QWidget *form) override;
    QList<QWidget *> childForms() const override { return m_forms; }
    void activateChildForm(QWidget *form) override;
    void setStatusPanelText(int panel, const QString &text) override { m_panels[panel] = text; }
    QString panel(int panel) const { return m_panels[panel]; }

private:
    QString m_panels[5];
    QList<QWidget *> m_forms;
};
