#include "datamodule/zavoradata.h"

#include "book/bookconnection.h"
#include "book/departmentscope.h"
#include "datamodule/foreignkeytranslator.h"
#include "datamodule/rowsourcedefinitions.h"
#include "book/sqlexec.h"
#include "book/transaction.h"
#include "book/zavoradbsetting.h"
#include "datamodule/zavoraguarder.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A GUID as a field value; the empty GUID (nobody logged in yet) as null.
QVariant guidValue(const Guid &guid)
{
    return guid.toUuid().isNull() ? QVariant() : QVariant::fromValue(guid);
}

// A data field of the row source's current result, or null.
Field *dataField(RowSource &source, const QString &name)
{
    Field *field = source.findField(name);
    return field && field->kind() == FieldKind::Data && field->column() >= 0 ? field : nullptr;
}

// Sets a field the row source may lack; a missing one is skipped.
void setIfPresent(RowSource &source, const QString &name, const QVariant &value)
{
    if (Field *field = dataField(source, name))
        source.setValue(*field, value);
}

int connectionCounter = 0;

} // namespace

TZavoraData::TZavoraData(TZavoraGuarder &guarder, QObject *parent)
    : QObject(parent)
    , m_guarder(guarder)
    , m_connectionName(u"ZavoraBook%1"_s.arg(++connectionCounter))
{
    // The row sources were made as children in declaration order.
    m_rowSources = findChildren<RowSource *>(Qt::FindDirectChildrenOnly);
    for (RowSource *source : std::as_const(m_rowSources))
        configure(*source);
    installNewRecordRules();
    installSaveRules();
    installMasterDetails();
    installProcreateList();
}

TZavoraData::~TZavoraData()
{
    closeConnection();
}

RowSource *TZavoraData::rowSource(const QString &name) const
{
    for (RowSource *source : m_rowSources)
        if (source->name().compare(name, Qt::CaseInsensitive) == 0)
            return source;
    return nullptr;
}

// ---- Building the row sources from their definitions

void TZavoraData::configure(RowSource &source)
{
    const RowSourceDefinition *definition = RowSourceDefinitions::find(source.name());
    Q_ASSERT_X(definition, "TZavoraData", "every row source has a definition");
    if (!definition)
        return;
    if (!definition->table.isEmpty())
        source.setTableName(definition->table, definition->orderBy);
    else if (!definition->sql.isEmpty())
        source.setSql(definition->sql);
    if (!definition->keyFields.isEmpty())
        source.setKeyFields(definition->keyFields);
    source.setBatchMode(definition->batch);

    for (const FieldDefinition &f : definition->fields) {
        Field *field = nullptr;
        if (f.isLookup()) {
            field = &source.addLookupField(f.name, f.keyFields, &f.lookupSource(*this), f.lookupKeyFields,
                                           f.lookupResult, f.type);
        } else if (f.calculation) {
            field = &source.addCalculatedField(f.name, f.type, f.calculation);
        } else {
            field = &source.addField(f.name, f.type);
        }
        if (!f.label.isEmpty())
            field->setDisplayLabel(f.label);
        if (f.width > 0)
            field->setDisplayWidth(f.width);
        field->setDisplayFormat(f.format);
        field->setVisible(!(f.flags & FieldDefinition::Hidden));
        if (f.flags & FieldDefinition::ReadOnly)
            field->setReadOnly(true);
        if (f.flags & FieldDefinition::Required)
            field->setRequired(true);
    }

    source.setErrorTranslator([this](const WriteFailure &failure) {
        return m_references ? m_references->translate(failure) : QString();
    });
    source.events().beforeOpen.add([this](RowSource &s) { openLookupSources(s); });
    // A statement's order is a sort of the rows read, as a client cursor keeps it.
    if (!definition->sql.isEmpty() && !definition->orderBy.isEmpty()) {
        const QString order = definition->orderBy;
        source.events().afterOpen.add([order](RowSource &s) { s.setSort(order); });
    }
}

// Lookup fields show nothing while their source is closed, so a row source
// opens the sources of its lookups first.
void TZavoraData::openLookupSources(RowSource &source)
{
    if (m_opening.contains(&source))
        return;
    m_opening.append(&source);
    try {
        for (const auto &field : source.fields()) {
            RowSource *lookupSource = field->kind() == FieldKind::Lookup ? field->lookupSource() : nullptr;
            if (lookupSource && !lookupSource->isOpen() && !m_opening.contains(lookupSource))
                lookupSource->open();
        }
    } catch (...) {
        m_opening.removeOne(&source);
        throw;
    }
    m_opening.removeOne(&source);
}

// ---- New records

void TZavoraData::installNewRecordRules()
{
    struct Rule
    {
        RowSource *source;
        QString newKey; // a fresh GUID
        bool loginDepartment;
        bool stampCreation;
        RowSource *master; // copies `fromMaster` of the master's current row
        QString fromMaster;
    };
    const QString hospitalKey = u"HospitalID"_s;
    const QString linkmanKey = u"LinkmanID"_s;
    const QList<Rule> rules{
        {&adsHospitals, hospitalKey, true, true, nullptr, {}},
        {&adsHspCompetitiveProducts, {}, false, false, &adsHospitals, hospitalKey},
        {&adsHspSpecialDepartments, {}, false, false, &adsHospitals, hospitalKey},
        {&adsHospitalProducts, {}, false, false, &adsHospitals, hospitalKey},
        {&adsLinkmans, linkmanKey, true, true, nullptr, {}},
        {&adsLinkmanLikes, {}, false, false, &adsLinkmans, linkmanKey},
        {&adsLinkmanFamily, {}, false, false, &adsLinkmans, linkmanKey},
        {&adsLmReadPublications, {}, false, false, &adsLinkmans, linkmanKey},
        {&adsLinkmanJoinAcademies, {}, false, false, &adsLinkmans, linkmanKey},
        {&adsProducts, {}, false, true, nullptr, {}},
        {&adsEmpProperties, u"EmployeeID"_s, false, true, nullptr, {}},
        {&adsEmployeeChanges, u"EmployeeChangeID"_s, false, false, &adsEmpProperties,
         u"EmployeeID;DepartmentID;PositionID;Pay;PayGradeID"_s},
        {&adsEmployeeTrains, {}, false, false, &adsEmpProperties, u"EmployeeID"_s},
        {&adsTrains, u"TrainID"_s, false, false, nullptr, {}},
        {&adsDepartments, u"DepartmentID"_s, false, false, nullptr, {}},
        {&adsDeptProperties, u"DepartmentID"_s, false, false, nullptr, {}},
        {&adsOfficeProperties, u"OfficeID"_s, false, false, nullptr, {}},
        {&adsVisits, u"VisitID"_s, false, false, nullptr, {}},
        {&adsDailyExpenses, u"DailyExpenseID"_s, false, false, nullptr, {}},
        {&adsPloies, u"PloyID"_s, true, false, nullptr, {}},
        {&adsPloyEmployees, {}, false, false, &adsPloies, u"PloyID"_s},
        {&adstProductSales, u"ProductSaleID"_s, true, false, nullptr, {}},
        {&adsBusinessSales, u"BusinessSaleID"_s, true, true, nullptr, {}},
        {&adsBusinessCorps, u"BusinessCorpID"_s, false, true, nullptr, {}},
        {&adsIniFiles, u"FileID"_s, false, false, nullptr, {}},
        {&adsIniSections, u"SectionID"_s, false, false, nullptr, {}},
        {&adsIniKeys, u"KeyID"_s, false, false, nullptr, {}},
        // The company record's key has no default in the book: without one the
        // first company row of a new book could never be stored.
        {&adsCorporations, u"CorporationID"_s, false, false, nullptr, {}},
    };
    for (const Rule &rule : rules) {
        rule.source->events().newRecord.add([this, rule](RowSource &s) {
            if (!rule.newKey.isEmpty())
                s.setValue(rule.newKey, QVariant::fromValue(Guid::create()));
            if (rule.loginDepartment)
                s.setValue(u"DepartmentID"_s, guidValue(m_guarder.DepartmentID));
            if (rule.stampCreation)
                StampCreation(s);
            if (rule.master) {
                for (const QString &name : rule.fromMaster.split(u';'))
                    s.setValue(name, rule.master->isOpen() ? rule.master->value(name) : QVariant());
            }
        });
    }

    // Values of their own.
    adsProducts.events().newRecord.add([](RowSource &s) { s.setValue(u"Active"_s, true); });
    adsEmpProperties.events().newRecord.add(
        [](RowSource &s) { s.setValue(u"JoinDate"_s, QDate::currentDate()); });
    adsEmployeeChanges.events().newRecord.add(
        [](RowSource &s) { s.setValue(u"Date"_s, QDateTime::currentDateTime()); });
    // A training belongs to the book's own unit, whoever logged in where.
    adsTrains.events().newRecord.add([this](RowSource &s) {
        s.setValue(u"DepartmentID"_s, guidValue(TZavoraDBSetting::ReadBookDepartmentID(m_db)));
    });
    // A new employee starts with one posting. It is appended after the change
    // list has followed the new employee (afterScroll re-reads it), so the
    // re-read does not drop it.
    adsEmpProperties.events().afterInsert.add([this](RowSource &) {
        adsEmployeeChanges.open();
        adsEmployeeChanges.append();
    });
}

void TZavoraData::StampCreation(RowSource &source)
{
    setIfPresent(source, u"Creation_UserID"_s, guidValue(m_guarder.UserID));
    setIfPresent(source, u"Creation_DateTime"_s, QDateTime::currentDateTime());
}

void TZavoraData::StampModification(RowSource &source)
{
    setIfPresent(source, u"Modification_UserID"_s, guidValue(m_guarder.UserID));
    setIfPresent(source, u"Modification_DateTime"_s, QDateTime::currentDateTime());
}

// ---- Saving

void TZavoraData::installSaveRules()
{
    struct Rule
    {
        RowSource *source;
        QString spellFrom; // the column Spell is made from, if any
        bool stampModification;
    };
    const QList<Rule> rules{
        {&adsHospitals, u"Name"_s, true},
        {&adsLinkmans, u"Name"_s, true},
        {&adsEmpProperties, u"Name"_s, true},
        {&adsProducts, u"Name"_s, true},
        {&adsDepartments, u"Name"_s, false},
        {&adsSHspDepartments, u"Description"_s, false},
        {&adsBusinessCorps, {}, true},
        {&adsBusinessSales, {}, true},
    };
    for (const Rule &rule : rules) {
        rule.source->events().beforePost.add([this, rule](RowSource &s) {
            if (!rule.spellFrom.isEmpty())
                setSpell(s, rule.spellFrom);
            if (rule.stampModification)
                StampModification(s);
        });
    }

    // A period ends on or after the day it begins.
    const QList<std::tuple<RowSource *, QString, QString>> periods{
        {&adsPloies, u"BeginDate"_s, u"EndDate"_s},
        {&adsTrains, u"StartDate"_s, u"EndDate"_s},
    };
    for (const auto &[source, begin, end] : periods) {
        source->events().beforePost.add([begin, end](RowSource &s) {
            const QVariant from = s.value(begin);
            const QVariant to = s.value(end);
            if (from.isNull() || to.isNull() || to.toDateTime() >= from.toDateTime())
                return;
            throw ZavoraError(u"“%1”（%2）早于“%3”（%4）。请改正日期后再保存。"_s.arg(
                s.field(end).displayLabel(), s.displayText(end), s.field(begin).displayLabel(), s.displayText(begin)));
        });
    }

    // Lists that show the saved rows elsewhere are re-read.
    const QList<std::pair<RowSource *, RowSource *>> followers{
        {&adsHospitals, &adsSHospitals},
        {&adsEmpProperties, &adsEmployees},
    };
    for (const auto &[source, list] : followers) {
        const auto reread = [this, list](RowSource &) {
            if (list->isOpen())
                list->refresh();
            // A save its transaction undoes must not stay in the list.
            if (Transaction *transaction = Transaction::current(m_db)) {
                transaction->onRollback([list = QPointer<RowSource>(list)] {
                    if (list && list->isOpen())
                        list->refresh();
                });
            }
        };
        source->events().afterPost.add(reread);
        source->events().afterDelete.add(reread);
    }
}

void TZavoraData::setSpell(RowSource &source, const QString &from)
{
    if (!m_spell || !dataField(source, u"Spell"_s))
        return;
    source.setValue(u"Spell"_s, m_spell->makeSpell(source.value(from).toString(), source.updateTable()));
}

QString TZavoraData::MakeSpell(const QString &text)
{
    if (!m_spell)
        throw ZavoraError(u"没有打开的账簿"_s);
    return m_spell->makeSpell(text);
}

bool TZavoraData::RebuildSpells(const SpellCodes::Progress &progress, const std::function<bool()> &cancelled)
{
    if (!m_spell)
        throw ZavoraError(u"没有打开的账簿"_s);
    return m_spell->rebuildSpells(progress, cancelled);
}

qint64 TZavoraData::SpellRowCount()
{
    if (!m_spell)
        throw ZavoraError(u"没有打开的账簿"_s);
    return m_spell->rebuildRowCount();
}

// ---- Details following their master

void TZavoraData::installMasterDetails()
{
    const QList<std::tuple<RowSource *, QString, QList<RowSource *>>> links{
        {&adsHospitals, u"HospitalID"_s, {&adsHspSpecialDepartments, &adsHspCompetitiveProducts, &adsHospitalProducts}},
        {&adsLinkmans,
         u"LinkmanID"_s,
         {&adsLinkmanLikes, &adsLinkmanFamily, &adsLinkmanJoinAcademies, &adsLmReadPublications}},
        {&adsPloies, u"PloyID"_s, {&adsPloyEmployees}},
        {&adsEmpProperties, u"EmployeeID"_s, {&adsEmployeeTrains, &adsEmployeeChanges}},
    };
    for (const auto &[master, key, details] : links) {
        const auto follow = [this, key, details](RowSource &m) { followMaster(m, key, details); };
        master->events().afterScroll.add(follow);
        // An empty master has no row to scroll to; its details follow it to "no key".
        const auto followWhenEmpty = [follow](RowSource &m) {
            if (m.isEmpty())
                follow(m);
        };
        master->events().afterOpen.add(followWhenEmpty);
        master->events().afterDelete.add(followWhenEmpty);
    }
}

void TZavoraData::followMaster(RowSource &master, const QString &key, const QList<RowSource *> &details)
{
    const QVariant value = master.isEmpty() ? QVariant() : master.value(key);
    for (RowSource *detail : details) {
        detail->setParameter(key, value);
        if (detail->isOpen())
            detail->requery();
    }
}

// ---- The procreation list

void TZavoraData::installProcreateList()
{
    // Before it opens: read the dictionary named after the list into adsQuery
    // and take its columns.
    rmdSProcreates.events().beforeOpen.add([this](RowSource &list) {
        adsQuery.close();
        adsQuery.setSql(u"SELECT * FROM "_s + list.name().mid(3));
        adsQuery.open();
        if (adsQuery.findField(u"Index"_s))
            adsQuery.setSort(u"Index"_s);
        rmdSProcreates.defineFieldsLike(adsQuery);
    });
    // After it opens: copy the rows, and above 10 of them put "<查找...>" on top.
    rmdSProcreates.events().afterOpen.add([this](RowSource &list) {
        list.disableControls();
        try {
            for (adsQuery.first(); !adsQuery.eof(); adsQuery.next()) {
                list.append();
                for (const auto &field : list.fields())
                    list.setValue(*field, adsQuery.value(field->name()));
                list.post();
            }
            if (list.recordCount() > 10) {
                list.first();
                list.insert();
                const Field &keyField = list.fields().at(0);
                list.setValue(keyField.name(),
                              keyField.type() == FieldType::Guid ? QVariant::fromValue(Guid::create()) : QVariant(-1));
                if (list.findField(u"Description"_s))
                    list.setValue(u"Description"_s, u"<查找...>"_s);
                list.post();
            }
            list.first();
        } catch (...) {
            list.enableControls();
            adsQuery.close();
            throw;
        }
        list.enableControls();
        adsQuery.close();
    });
}

// ---- Reopening in place

void TZavoraData::ReopenDataSets()
{
    QList<RowSource *> open;
    for (RowSource *source : std::as_const(m_rowSources)) {
        if (!source->isOpen())
            continue;
        // What was being typed into a list is dropped, as closing it did.
        if (source->state() == RowSourceState::Edit || source->state() == RowSourceState::Insert)
            source->cancel();
        open.append(source);
    }
    // Long lists are read again on the event loop and stay usable meanwhile.
    for (RowSource *source : std::as_const(open))
        if (source->isOpen())
            source->rereadInChunks();
}

// ---- Connection and login

void TZavoraData::ConnectBook(const QString &path)
{
    if (m_bookOpen)
        DisconnectBook();
    else
        closeConnection();
    m_bookFileName = path;
    try {
        m_db = BookConnection::open(path, m_connectionName);
        for (RowSource *source : std::as_const(m_rowSources))
            source->setDatabase(m_db);
        m_spell = std::make_unique<SpellCodes>(m_db);
        m_references = std::make_unique<ForeignKeyTranslator>(m_db);
        m_guarder.Login(m_db, TZavoraDBSetting::ReadBookDepartmentID(m_db));
        BuildCurrentDepartments(m_guarder.DepartmentID);
        m_bookOpen = true;
    } catch (...) {
        m_bookFileName.clear();
        closeConnection();
        throw;
    }
    emit bookOpened();
}

bool TZavoraData::BookReadOnly() const
{
    return m_db.isValid() && BookConnection::isReadOnly(m_db);
}

void TZavoraData::DisconnectBook()
{
    if (!m_db.isValid())
        return;
    m_guarder.Logout();
    const bool wasOpen = m_bookOpen;
    closeConnection();
    if (wasOpen)
        emit bookClosed();
}

void TZavoraData::closeConnection()
{
    m_bookOpen = false;
    // Every list is closed, the memory list too: whatever opens one next reads
    // the book then open, never rows of the book before.
    for (RowSource *source : std::as_const(m_rowSources)) {
        source->close();
        source->setDatabase(QSqlDatabase());
    }
    m_spell.reset();
    m_references.reset();
    m_db = QSqlDatabase();
    BookConnection::close(m_connectionName);
}

void TZavoraData::BuildCurrentDepartments(const Guid &department)
{
    QHash<QString, QStringList> children;
    {
        QSqlQuery query = execSql(m_db, u" SELECT DepartmentID, OfficeID FROM Departments ORDER BY OfficeID"_s);
        while (query.next())
            if (!query.value(1).isNull())
                children[query.value(1).toString()].append(query.value(0).toString());
    }
    // Depth first, each unit once: a unit met again (a cycle through OfficeID) is not walked again.
    QSet<QString> visited;
    QStringList scope;
    QStringList pending{department.toString()};
    while (!pending.isEmpty()) {
        const QString unit = pending.takeFirst();
        if (visited.contains(unit))
            continue;
        visited.insert(unit);
        scope.append(unit);
        pending = children.value(unit) + pending;
    }
    // Set without SQL: a statement on CurrentDepartments would take the book's
    // write lock, which a login must not need.
    if (!DepartmentScope::replace(BookConnection::nativeHandle(m_db), scope))
        throw DatabaseError(u"账簿未打开。"_s);
}
