#pragma once

#include "book/guid.h"
#include "rowsource/memoryrowsource.h"
#include "rowsource/rowsource.h"
#include "book/spellcodes.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ForeignKeyTranslator;
class TZavoraGuarder;

// The data module: the one object through which the program reaches the open
// account book. It owns the book connection and every shared row source
// (windows bind to the row sources and never own data), and hangs the
// record-level rules on them: new keys and owning departments of new rows,
// audit stamps and spell codes on save, details following their master, the
// lists re-read after their source changes, the procreation list with its
// "<查找...>" row, and the rewritten refusal to delete a referenced record.
//
// What each row source reads and the fields it shows live in rowsourcedefinitions.cpp.
// The row sources are declared below in the order ReopenDataSets walks them.
class TZavoraData : public QObject
{
    Q_OBJECT
public:
    explicit TZavoraData(TZavoraGuarder &guarder, QObject *parent = nullptr);
    ~TZavoraData() override;

    // Full path of the open book; empty when none was opened or the last
    // ConnectBook failed. Keeps the last path after DisconnectBook.
    const QString &BookFileName() const { return m_bookFileName; }
    // The extension of book files, without the point.
    QString BookFileExt() const { return QStringLiteral("zvr"); }
    // A book is connected and the login succeeded.
    bool BookOpen() const { return m_bookOpen; }
    // The open book can only be read (its file or folder cannot be written).
    bool BookReadOnly() const;
    // The book connection (invalid while no book is connected).
    QSqlDatabase connection() const { return m_db; }
    // The login state of the open book (the user's name for printed reports).
    const TZavoraGuarder &guarder() const { return m_guarder; }

    // Closes any open book, opens `path`, runs the login (preselecting the
    // book's own department), rebuilds the department scope and marks the book
    // open. On any failure BookFileName is cleared, the connection closed and
    // the error rethrown (ELoginError "用户注册失败" for a cancelled login,
    // DatabaseError for a file that is no book).
    void ConnectBook(const QString &path);
    // Logs out, closes every row source (the procreation list keeps its rows)
    // and the connection. Does nothing when no connection is open.
    void DisconnectBook();
    // Rewrites CurrentDepartments: `department` and every unit below it
    // through OfficeID, depth first, each once (a cycle ends the walk).
    void BuildCurrentDepartments(const Guid &department);

    // Login user and now into Creation_UserID / Creation_DateTime of the
    // current row (Modification_… for the other); missing columns are skipped.
    void StampCreation(RowSource &source);
    void StampModification(RowSource &source);

    // The spell code of a text; see SpellCodes. Needs an open book.
    QString MakeSpell(const QString &text);
    // Recomputes Spell in every table of the book; see SpellCodes::rebuildSpells.
    // False when cancelled: nothing was changed then.
    bool RebuildSpells(const SpellCodes::Progress &progress = {}, const std::function<bool()> &cancelled = {});
    // The rows RebuildSpells works on.
    qint64 SpellRowCount();

    // Reads every open row source again (rereadInChunks): each stays on its
    // record, and a long list is read on the event loop while it stays usable.
    // A pending edit is cancelled.
    void ReopenDataSets();

    // The row sources in declaration order; one by name (null when none).
    const QList<RowSource *> &rowSources() const { return m_rowSources; }
    RowSource *rowSource(const QString &name) const;

signals:
    void bookOpened();
    void bookClosed();

public:
    // ---- Row sources (see rowsourcedefinitions.cpp for their statements and fields)
    // Dictionaries (ordered by Index, but for the last two).
    RowSource adsSPositions{QStringLiteral("adsSPositions"), this};
    RowSource adsSSex{QStringLiteral("adsSSex"), this};
    RowSource adsSAreas{QStringLiteral("adsSAreas"), this};
    RowSource adsSEducateDegrees{QStringLiteral("adsSEducateDegrees"), this};
    RowSource adsSHspGrades{QStringLiteral("adsSHspGrades"), this};
    RowSource adsSHspFeatures{QStringLiteral("adsSHspFeatures"), this};
    RowSource adsSUsingAppraises{QStringLiteral("adsSUsingAppraises"), this};
    RowSource adsSPotentialAppraises{QStringLiteral("adsSPotentialAppraises"), this};
    RowSource adsSHspPositions{QStringLiteral("adsSHspPositions"), this};
    RowSource adsSTechnicalTitles{QStringLiteral("adsSTechnicalTitles"), this};
    RowSource adsSOperationSpecialties{QStringLiteral("adsSOperationSpecialties"), this};
    RowSource adsSEnglishDegrees{QStringLiteral("adsSEnglishDegrees"), this};
    RowSource adsSGoodVisitTimes{QStringLiteral("adsSGoodVisitTimes"), this};
    RowSource adsSPrelectPerforms{QStringLiteral("adsSPrelectPerforms"), this};
    RowSource adsSHspDepartments{QStringLiteral("adsSHspDepartments"), this};
    RowSource adsSLikes{QStringLiteral("adsSLikes"), this};
    RowSource adsSVouchers{QStringLiteral("adsSVouchers"), this};
    RowSource adsSEffectEvaluates{QStringLiteral("adsSEffectEvaluates"), this};
    RowSource adsSExpenseTypes{QStringLiteral("adsSExpenseTypes"), this};
    RowSource adsSPloyTypes{QStringLiteral("adsSPloyTypes"), this};
    RowSource adsSPayGrades{QStringLiteral("adsSPayGrades"), this};
    RowSource adsSInsuranceGrades{QStringLiteral("adsSInsuranceGrades"), this};
    RowSource adsSMarriages{QStringLiteral("adsSMarriages"), this};
    RowSource adsExpenses{QStringLiteral("adsExpenses"), this};
    RowSource adsSPloyRoles{QStringLiteral("adsSPloyRoles"), this};
    RowSource adsSNativePlaces{QStringLiteral("adsSNativePlaces"), this};
    // The procreation list with its "<查找...>" row; filled from SProcreates at each open.
    MemoryRowSource rmdSProcreates{QStringLiteral("rmdSProcreates"), this};
    // Records, their details and system tables.
    RowSource adsHospitals{QStringLiteral("adsHospitals"), this};
    RowSource adsSHospitals{QStringLiteral("adsSHospitals"), this};
    RowSource adsHspCompetitiveProducts{QStringLiteral("adsHspCompetitiveProducts"), this};
    RowSource adsHspSpecialDepartments{QStringLiteral("adsHspSpecialDepartments"), this};
    RowSource adsHospitalProducts{QStringLiteral("adsHospitalProducts"), this};
    RowSource adsHospitalLinkmans{QStringLiteral("adsHospitalLinkmans"), this};
    RowSource adsLinkmans{QStringLiteral("adsLinkmans"), this};
    RowSource adsLinkmanLikes{QStringLiteral("adsLinkmanLikes"), this};
    RowSource adsLinkmanFamily{QStringLiteral("adsLinkmanFamily"), this};
    RowSource adsLmReadPublications{QStringLiteral("adsLmReadPublications"), this};
    RowSource adsLinkmanJoinAcademies{QStringLiteral("adsLinkmanJoinAcademies"), this};
    RowSource adsProducts{QStringLiteral("adsProducts"), this};
    RowSource adsEmployees{QStringLiteral("adsEmployees"), this};
    RowSource adsEmpProperties{QStringLiteral("adsEmpProperties"), this};
    RowSource adsEmployeeChanges{QStringLiteral("adsEmployeeChanges"), this};
    RowSource adsSEmployeeChanges{QStringLiteral("adsSEmployeeChanges"), this};
    RowSource adsEmployeeTrains{QStringLiteral("adsEmployeeTrains"), this};
    RowSource adsTrains{QStringLiteral("adsTrains"), this};
    RowSource adsDepartments{QStringLiteral("adsDepartments"), this};
    RowSource adsSDepartments{QStringLiteral("adsSDepartments"), this};
    RowSource adsDeptProperties{QStringLiteral("adsDeptProperties"), this};
    RowSource adsOfficeProperties{QStringLiteral("adsOfficeProperties"), this};
    RowSource adsOffices{QStringLiteral("adsOffices"), this};
    RowSource adsVisits{QStringLiteral("adsVisits"), this};
    RowSource adsDailyExpenses{QStringLiteral("adsDailyExpenses"), this};
    RowSource adsPloies{QStringLiteral("adsPloies"), this};
    RowSource adsPloyEmployees{QStringLiteral("adsPloyEmployees"), this};
    RowSource adstProductSales{QStringLiteral("adstProductSales"), this};
    RowSource adsBusinessSales{QStringLiteral("adsBusinessSales"), this};
    RowSource adsBusinessCorps{QStringLiteral("adsBusinessCorps"), this};
    RowSource adsCorporations{QStringLiteral("adsCorporations"), this};
    RowSource adsBargains{QStringLiteral("adsBargains"), this};
    RowSource adsScrUsers{QStringLiteral("adsScrUsers"), this};
    RowSource adstSPinyin{QStringLiteral("adstSPinyin"), this};
    RowSource adstUSysTables{QStringLiteral("adstUSysTables"), this};
    RowSource adstCurrentDepartments{QStringLiteral("adstCurrentDepartments"), this};
    RowSource adsIniFiles{QStringLiteral("adsIniFiles"), this};
    RowSource adsIniSections{QStringLiteral("adsIniSections"), this};
    RowSource adsIniKeys{QStringLiteral("adsIniKeys"), this};
    RowSource adsRBFolder{QStringLiteral("adsRBFolder"), this};
    RowSource adsRBItem{QStringLiteral("adsRBItem"), this};
    RowSource adsDictionaryTables{QStringLiteral("adsDictionaryTables"), this};
    RowSource adsDictionaryQuery{QStringLiteral("adsDictionaryQuery"), this};
    RowSource adsQuery{QStringLiteral("adsQuery"), this};

private:
    void configure(RowSource &source);
    void openLookupSources(RowSource &source);
    void installNewRecordRules();
    void installSaveRules();
    void installMasterDetails();
    void installProcreateList();
    void followMaster(RowSource &master, const QString &key, const QList<RowSource *> &details);
    void setSpell(RowSource &source, const QString &from);
    void closeConnection();

    TZavoraGuarder &m_guarder;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_bookFileName;
    bool m_bookOpen = false;
    QList<RowSource *> m_rowSources;
    QList<RowSource *> m_opening;
    std::unique_ptr<SpellCodes> m_spell;
    std::unique_ptr<ForeignKeyTranslator> m_references;
};
