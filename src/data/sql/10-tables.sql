-- The tables of an account book.
--
-- Storage: GUIDs are TEXT in the braced upper-case 38-character form (declared
-- GUID TEXT); money is INTEGER ten-thousandths (MONEY INTEGER); dates are ISO
-- TEXT (DATE TEXT "YYYY-MM-DD", DATETIME TEXT "YYYY-MM-DD HH:MM:SS"); yes/no is
-- INTEGER 0/1 (YESNO INTEGER). A text of limited width is declared exactly as
-- `Col TEXT CHECK (length(Col) <= n)`: the spell-code rebuild reads widths back
-- from that form. A plain TEXT has no limit (memo).
--
-- References that must block a delete are foreign keys; detail rows go with
-- their master (ON DELETE CASCADE). Department, office and user references are
-- left dangling on purpose: units can be deleted under their records.

-- Dictionaries -------------------------------------------------------------

CREATE TABLE SSex (
  SexID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SAreas (
  AreaID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SPositions (
  PositionID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SEducateDegrees (
  EducateDegreeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SHspGrades (
  HspGradeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SHspFeatures (
  HospitalFetureID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SUsingAppraises (
  UseAppraiseID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SPotentialAppraises (
  PoteApprID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SHspPositions (
  HspPositionID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE STechnicalTitles (
  TechnicalTitleID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SOperationSpecialties (
  OperSpecialtyID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SEnglishDegrees (
  EnglishDegreeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SGoodVisitTimes (
  GoodVisitTimeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SPrelectPerforms (
  PrelectPerformID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

-- Clinical departments inside hospitals (not the company's own units).
CREATE TABLE SHspDepartments (
  DepartmentID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  Spell TEXT CHECK (length(Spell) <= 20),
  "Index" INTEGER
);

CREATE TABLE SLikes (
  LikeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 15),
  Spell TEXT CHECK (length(Spell) <= 15),
  "Index" INTEGER,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1))
);

CREATE TABLE SVouchers (
  VoucherID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SEffectEvaluates (
  EffectEvaluateID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SPloyTypes (
  PloyTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SPloyRoles (
  PloyRoleID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20)
);

-- Expense categories: 1 visits, 2 promotions, 3 and up groups of daily expenses.
CREATE TABLE SExpenseTypes (
  ExpenseTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

-- Expense items, each in one category; DailyExpenses.ExpenseTypeID points here.
CREATE TABLE SExpenses (
  ExpenseID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  ExpenseTypeID INTEGER REFERENCES SExpenseTypes (ExpenseTypeID),
  "Index" INTEGER
);
CREATE INDEX SExpenses_ExpenseTypeID ON SExpenses (ExpenseTypeID);

CREATE TABLE SPayGrades (
  PayGradeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SInsuranceGrades (
  InsuranceGradeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SMarriages (
  MarriageID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

CREATE TABLE SNativePlaces (
  NativePlaceID GUID TEXT NOT NULL PRIMARY KEY,
  Description TEXT CHECK (length(Description) <= 20)
);

CREATE TABLE SProcreates (
  ProcreateID GUID TEXT NOT NULL PRIMARY KEY,
  Description TEXT CHECK (length(Description) <= 20)
);

-- Labour-contract kinds.
CREATE TABLE Bargains (
  BargainID INTEGER PRIMARY KEY AUTOINCREMENT,
  Description TEXT CHECK (length(Description) <= 20),
  "Index" INTEGER
);

-- Organisation ---------------------------------------------------------------

-- Offices and departments in one tree; OfficeID is the unit above.
CREATE TABLE Departments (
  DepartmentID GUID TEXT NOT NULL PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 20),
  Type TEXT CHECK (length(Type) <= 1),
  OfficeID GUID TEXT,
  Spell TEXT CHECK (length(Spell) <= 30)
);
CREATE INDEX Departments_OfficeID ON Departments (OfficeID, Type);

-- The further data of an office; OfficeID equals its Departments key.
CREATE TABLE Offices (
  OfficeID GUID TEXT NOT NULL PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 20),
  AreaID WORD INTEGER REFERENCES SAreas (AreaID),
  CityID SMALLINT,
  Remark TEXT
);
CREATE INDEX Offices_AreaID ON Offices (AreaID);

-- The company that keeps the book.
CREATE TABLE Corporations (
  CorporationID GUID TEXT NOT NULL PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 30),
  AreaID INTEGER REFERENCES SAreas (AreaID),
  Address TEXT CHECK (length(Address) <= 50),
  Telphone TEXT CHECK (length(Telphone) <= 20),
  Postalcode TEXT CHECK (length(Postalcode) <= 6),
  Fax TEXT CHECK (length(Fax) <= 15)
);
CREATE INDEX Corporations_AreaID ON Corporations (AreaID);

-- Customers and products -------------------------------------------------------

CREATE TABLE Hospitals (
  HospitalID GUID TEXT NOT NULL PRIMARY KEY,
  Code TEXT CHECK (length(Code) <= 15),
  Name TEXT CHECK (length(Name) <= 30),
  HspGradeID INTEGER REFERENCES SHspGrades (HspGradeID),
  HspFeatureID INTEGER REFERENCES SHspFeatures (HospitalFetureID),
  AreaID INTEGER REFERENCES SAreas (AreaID),
  Address TEXT CHECK (length(Address) <= 40),
  Postalcode TEXT CHECK (length(Postalcode) <= 6),
  Telphone TEXT CHECK (length(Telphone) <= 16),
  Fax TEXT CHECK (length(Fax) <= 16),
  ChargeDoctorNum INTEGER,
  InDoctorNum INTEGER,
  StockMoney MONEY INTEGER,
  UseAppraiseID INTEGER REFERENCES SUsingAppraises (UseAppraiseID),
  PotentialAppraiseID INTEGER REFERENCES SPotentialAppraises (PoteApprID),
  OutLimit MONEY INTEGER,
  InLimit MONEY INTEGER,
  BedNum INTEGER,
  DailyQty INTEGER,
  Remark TEXT,
  DepartmentID GUID TEXT,
  Spell TEXT CHECK (length(Spell) <= 30),
  Creation_UserID GUID TEXT,
  Creation_DateTime DATETIME TEXT,
  Modification_UserID GUID TEXT,
  Modification_DateTime DATETIME TEXT,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1)),
  Deletion_UserID GUID TEXT,
  Deletion_DateTime DATETIME TEXT
);
CREATE INDEX Hospitals_DepartmentID ON Hospitals (DepartmentID);
CREATE INDEX Hospitals_Name ON Hospitals (Name);
CREATE INDEX Hospitals_Spell ON Hospitals (Spell);
CREATE INDEX Hospitals_AreaID ON Hospitals (AreaID);
CREATE INDEX Hospitals_HspGradeID ON Hospitals (HspGradeID);
CREATE INDEX Hospitals_HspFeatureID ON Hospitals (HspFeatureID);
CREATE INDEX Hospitals_UseAppraiseID ON Hospitals (UseAppraiseID);
CREATE INDEX Hospitals_PotentialAppraiseID ON Hospitals (PotentialAppraiseID);

CREATE TABLE Products (
  ProductID INTEGER PRIMARY KEY AUTOINCREMENT,
  Code TEXT CHECK (length(Code) <= 15),
  Name TEXT CHECK (length(Name) <= 20),
  Unit TEXT CHECK (length(Unit) <= 6),
  Type TEXT CHECK (length(Type) <= 10),
  Dosage TEXT CHECK (length(Dosage) <= 10),
  Pack TEXT CHECK (length(Pack) <= 10),
  Price MONEY INTEGER,
  Photo BLOB,
  Spell TEXT CHECK (length(Spell) <= 30),
  Active YESNO INTEGER DEFAULT 1 CHECK (Active IN (0, 1)),
  Creation_UserID GUID TEXT,
  Creation_DateTime DATETIME TEXT,
  Modification_UserID GUID TEXT,
  Modification_DateTime DATETIME TEXT,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1)),
  Deletion_UserID GUID TEXT,
  Deletion_DateTime DATETIME TEXT
);
CREATE INDEX Products_Name ON Products (Name);

CREATE TABLE HspCompetitiveProducts (
  HospitalID GUID TEXT NOT NULL REFERENCES Hospitals (HospitalID) ON DELETE CASCADE,
  Product TEXT CHECK (length(Product) <= 20),
  CompCorp TEXT CHECK (length(CompCorp) <= 20)
);
CREATE INDEX HspCompetitiveProducts_HospitalID ON HspCompetitiveProducts (HospitalID);

-- A clinical department deleted from its dictionary leaves an empty cell here,
-- so this reference does not block the delete.
CREATE TABLE HspSpecialDepartments (
  HospitalID GUID TEXT NOT NULL REFERENCES Hospitals (HospitalID) ON DELETE CASCADE,
  HspSpecialDepartmenttID INTEGER
);
CREATE INDEX HspSpecialDepartments_HospitalID ON HspSpecialDepartments (HospitalID);

CREATE TABLE HospitalProducts (
  HospitalID GUID TEXT NOT NULL REFERENCES Hospitals (HospitalID) ON DELETE CASCADE,
  ProductID INTEGER REFERENCES Products (ProductID)
);
CREATE INDEX HospitalProducts_HospitalID ON HospitalProducts (HospitalID);
CREATE INDEX HospitalProducts_ProductID ON HospitalProducts (ProductID);

CREATE TABLE Linkmans (
  LinkmanID GUID TEXT NOT NULL PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 15),
  SexID INTEGER REFERENCES SSex (SexID),
  HospitalID GUID TEXT REFERENCES Hospitals (HospitalID),
  HspDepartmentID INTEGER REFERENCES SHspDepartments (DepartmentID),
  InnerName TEXT CHECK (length(InnerName) <= 15),
  HspPositionID INTEGER REFERENCES SHspPositions (HspPositionID),
  TechnicalTitleID INTEGER REFERENCES STechnicalTitles (TechnicalTitleID),
  Telephone TEXT CHECK (length(Telephone) <= 16),
  Handset TEXT CHECK (length(Handset) <= 16),
  Pager TEXT CHECK (length(Pager) <= 16),
  UseAppraiseId INTEGER REFERENCES SUsingAppraises (UseAppraiseID),
  CanBuyDrug YESNO INTEGER CHECK (CanBuyDrug IN (0, 1)),
  GoodVisitTimeID INTEGER REFERENCES SGoodVisitTimes (GoodVisitTimeID),
  GoodVisitAddress TEXT CHECK (length(GoodVisitAddress) <= 30),
  BirthDate DATE TEXT,
  OperSpecialtyID INTEGER REFERENCES SOperationSpecialties (OperSpecialtyID),
  School TEXT CHECK (length(School) <= 60),
  EducateDegreeID INTEGER REFERENCES SEducateDegrees (EducateDegreeID),
  EnglishDegreeID INTEGER REFERENCES SEnglishDegrees (EnglishDegreeID),
  PrelectPerformID INTEGER REFERENCES SPrelectPerforms (PrelectPerformID),
  ResearchWay TEXT CHECK (length(ResearchWay) <= 30),
  Partnet TEXT CHECK (length(Partnet) <= 15),
  PatnetCorp TEXT CHECK (length(PatnetCorp) <= 60),
  PsnAddress TEXT CHECK (length(PsnAddress) <= 40),
  PsnPostalcode TEXT CHECK (length(PsnPostalcode) <= 6),
  PsnTelphone TEXT CHECK (length(PsnTelphone) <= 16),
  Remark TEXT,
  DepartmentID GUID TEXT,
  Spell TEXT CHECK (length(Spell) <= 50),
  Creation_UserID GUID TEXT,
  Creation_DateTime DATETIME TEXT,
  Modification_UserID GUID TEXT,
  Modification_DateTime DATETIME TEXT,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1)),
  Deletion_UserID GUID TEXT,
  Deletion_DateTime DATETIME TEXT
);
CREATE INDEX Linkmans_DepartmentID ON Linkmans (DepartmentID);
CREATE INDEX Linkmans_HospitalID ON Linkmans (HospitalID);
CREATE INDEX Linkmans_Name ON Linkmans (Name);
CREATE INDEX Linkmans_Spell ON Linkmans (Spell);
CREATE INDEX Linkmans_SexID ON Linkmans (SexID);
CREATE INDEX Linkmans_HspDepartmentID ON Linkmans (HspDepartmentID);
CREATE INDEX Linkmans_HspPositionID ON Linkmans (HspPositionID);
CREATE INDEX Linkmans_TechnicalTitleID ON Linkmans (TechnicalTitleID);
CREATE INDEX Linkmans_UseAppraiseId ON Linkmans (UseAppraiseId);
CREATE INDEX Linkmans_GoodVisitTimeID ON Linkmans (GoodVisitTimeID);
CREATE INDEX Linkmans_OperSpecialtyID ON Linkmans (OperSpecialtyID);
CREATE INDEX Linkmans_EducateDegreeID ON Linkmans (EducateDegreeID);
CREATE INDEX Linkmans_EnglishDegreeID ON Linkmans (EnglishDegreeID);
CREATE INDEX Linkmans_PrelectPerformID ON Linkmans (PrelectPerformID);

CREATE TABLE LinkmanLikes (
  LinkmanID GUID TEXT NOT NULL REFERENCES Linkmans (LinkmanID) ON DELETE CASCADE,
  LikeID INTEGER REFERENCES SLikes (LikeID)
);
CREATE INDEX LinkmanLikes_LinkmanID ON LinkmanLikes (LinkmanID);
CREATE INDEX LinkmanLikes_LikeID ON LinkmanLikes (LikeID);

CREATE TABLE LinkmanFamily (
  LinkmanID GUID TEXT NOT NULL REFERENCES Linkmans (LinkmanID) ON DELETE CASCADE,
  Family TEXT CHECK (length(Family) <= 15)
);
CREATE INDEX LinkmanFamily_LinkmanID ON LinkmanFamily (LinkmanID);

CREATE TABLE LmReadPublications (
  LinkmanID GUID TEXT NOT NULL REFERENCES Linkmans (LinkmanID) ON DELETE CASCADE,
  Publication TEXT CHECK (length(Publication) <= 20)
);
CREATE INDEX LmReadPublications_LinkmanID ON LmReadPublications (LinkmanID);

CREATE TABLE LinkmanJoinAcademies (
  LinkmanID GUID TEXT NOT NULL REFERENCES Linkmans (LinkmanID) ON DELETE CASCADE,
  Academy TEXT CHECK (length(Academy) <= 40),
  Business TEXT CHECK (length(Business) <= 10)
);
CREATE INDEX LinkmanJoinAcademies_LinkmanID ON LinkmanJoinAcademies (LinkmanID);

CREATE TABLE BusinessCorps (
  BusinessCorpID GUID TEXT NOT NULL PRIMARY KEY,
  Code TEXT CHECK (length(Code) <= 15),
  Name TEXT CHECK (length(Name) <= 20),
  AreaID INTEGER REFERENCES SAreas (AreaID),
  Address TEXT CHECK (length(Address) <= 50),
  Postalcode TEXT CHECK (length(Postalcode) <= 6),
  Fax TEXT CHECK (length(Fax) <= 15),
  Telphone TEXT CHECK (length(Telphone) <= 15),
  Remark TEXT,
  Spell TEXT CHECK (length(Spell) <= 30),
  Creation_UserID GUID TEXT,
  Creation_DateTime DATETIME TEXT,
  Modification_UserID GUID TEXT,
  Modification_DateTime DATETIME TEXT,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1)),
  Deletion_UserID GUID TEXT,
  Deletion_DateTime DATETIME TEXT
);
CREATE INDEX BusinessCorps_AreaID ON BusinessCorps (AreaID);
CREATE INDEX BusinessCorps_Name ON BusinessCorps (Name);

-- Personnel ----------------------------------------------------------------------

-- DepartmentID, PositionID, Pay, PayGradeID and EmployeeChangeID hold the
-- posting an employee was created with; EmployeesView shows the posting of the
-- latest change row instead when there is one.
CREATE TABLE Employees (
  EmployeeID GUID TEXT NOT NULL PRIMARY KEY,
  Code TEXT CHECK (length(Code) <= 15),
  Name TEXT CHECK (length(Name) <= 15),
  SexID INTEGER REFERENCES SSex (SexID),
  BirthDate DATE TEXT,
  EducateDegreeID INTEGER REFERENCES SEducateDegrees (EducateDegreeID),
  MarriageID INTEGER REFERENCES SMarriages (MarriageID),
  NativePlaceID GUID TEXT REFERENCES SNativePlaces (NativePlaceID),
  ProcreateID GUID TEXT REFERENCES SProcreates (ProcreateID),
  JoinDate DATE TEXT,
  PositionID INTEGER REFERENCES SPositions (PositionID),
  EmployeeChangeID GUID TEXT,
  Pay MONEY INTEGER,
  PayGradeID INTEGER REFERENCES SPayGrades (PayGradeID),
  DepartmentID GUID TEXT,
  Telphone TEXT CHECK (length(Telphone) <= 16),
  Handset TEXT CHECK (length(Handset) <= 16),
  Pager TEXT CHECK (length(Pager) <= 16),
  BargainCode TEXT CHECK (length(BargainCode) <= 15),
  BargainID INTEGER REFERENCES Bargains (BargainID),
  IDCardNo TEXT CHECK (length(IDCardNo) <= 15),
  PsnAddress TEXT CHECK (length(PsnAddress) <= 50),
  PsnTelphone TEXT CHECK (length(PsnTelphone) <= 16),
  PsnAreaID INTEGER REFERENCES SAreas (AreaID),
  PsnPostalcode TEXT CHECK (length(PsnPostalcode) <= 6),
  EMail TEXT CHECK (length(EMail) <= 50),
  UrgencyLinkman TEXT CHECK (length(UrgencyLinkman) <= 10),
  ArchivesWhere TEXT CHECK (length(ArchivesWhere) <= 20),
  ArchivesAttachDate DATETIME TEXT,
  InsuranceCode TEXT CHECK (length(InsuranceCode) <= 15),
  InsuranceDate DATETIME TEXT,
  InsuranceGradeID INTEGER REFERENCES SInsuranceGrades (InsuranceGradeID),
  Photo BLOB,
  Remark TEXT,
  FinishSchool TEXT CHECK (length(FinishSchool) <= 20),
  Active YESNO INTEGER CHECK (Active IN (0, 1)),
  Spell TEXT CHECK (length(Spell) <= 10),
  Creation_UserID GUID TEXT,
  Creation_DateTime DATETIME TEXT,
  Modification_UserID GUID TEXT,
  Modification_DateTime DATETIME TEXT,
  Deleted YESNO INTEGER CHECK (Deleted IN (0, 1)),
  Deletion_UserID GUID TEXT,
  Deletion_DateTime DATETIME TEXT
);
CREATE INDEX Employees_DepartmentID ON Employees (DepartmentID);
CREATE INDEX Employees_Name ON Employees (Name);
CREATE INDEX Employees_SexID ON Employees (SexID);
CREATE INDEX Employees_EducateDegreeID ON Employees (EducateDegreeID);
CREATE INDEX Employees_MarriageID ON Employees (MarriageID);
CREATE INDEX Employees_NativePlaceID ON Employees (NativePlaceID);
CREATE INDEX Employees_ProcreateID ON Employees (ProcreateID);
CREATE INDEX Employees_PositionID ON Employees (PositionID);
CREATE INDEX Employees_PayGradeID ON Employees (PayGradeID);
CREATE INDEX Employees_BargainID ON Employees (BargainID);
CREATE INDEX Employees_PsnAreaID ON Employees (PsnAreaID);
CREATE INDEX Employees_InsuranceGradeID ON Employees (InsuranceGradeID);

CREATE TABLE EmployeeChanges (
  EmployeeChangeID GUID TEXT NOT NULL PRIMARY KEY,
  EmployeeID GUID TEXT REFERENCES Employees (EmployeeID) ON DELETE CASCADE,
  Date DATETIME TEXT,
  DepartmentID GUID TEXT,
  PositionID INTEGER REFERENCES SPositions (PositionID),
  Pay MONEY INTEGER,
  PayGradeID INTEGER REFERENCES SPayGrades (PayGradeID)
);
CREATE INDEX EmployeeChanges_EmployeeID ON EmployeeChanges (EmployeeID, Date);
CREATE INDEX EmployeeChanges_DepartmentID ON EmployeeChanges (DepartmentID);
CREATE INDEX EmployeeChanges_PositionID ON EmployeeChanges (PositionID);
CREATE INDEX EmployeeChanges_PayGradeID ON EmployeeChanges (PayGradeID);

CREATE TABLE Trains (
  TrainID GUID TEXT NOT NULL PRIMARY KEY,
  DepartmentID GUID TEXT,
  Description TEXT CHECK (length(Description) <= 15),
  StartDate DATETIME TEXT,
  EndDate DATETIME TEXT,
  Remark TEXT
);
CREATE INDEX Trains_DepartmentID ON Trains (DepartmentID);

CREATE TABLE EmployeeTrains (
  EmployeeID GUID TEXT NOT NULL REFERENCES Employees (EmployeeID) ON DELETE CASCADE,
  TrainID GUID TEXT REFERENCES Trains (TrainID)
);
CREATE INDEX EmployeeTrains_EmployeeID ON EmployeeTrains (EmployeeID);
CREATE INDEX EmployeeTrains_TrainID ON EmployeeTrains (TrainID);

-- Activity -----------------------------------------------------------------------

CREATE TABLE Visits (
  VisitID GUID TEXT NOT NULL PRIMARY KEY,
  EmployeeID GUID TEXT REFERENCES Employees (EmployeeID),
  HospitalID GUID TEXT REFERENCES Hospitals (HospitalID),
  HspDepartmentID INTEGER REFERENCES SHspDepartments (DepartmentID),
  LinkmanID GUID TEXT REFERENCES Linkmans (LinkmanID),
  ProductID INTEGER REFERENCES Products (ProductID),
  EffectEvaluateID INTEGER REFERENCES SEffectEvaluates (EffectEvaluateID),
  VoucherID INTEGER REFERENCES SVouchers (VoucherID),
  Date DATE TEXT,
  Sale INTEGER,
  Expense MONEY INTEGER,
  Remark TEXT
);
CREATE INDEX Visits_EmployeeID ON Visits (EmployeeID, Date);
CREATE INDEX Visits_Date ON Visits (Date);
CREATE INDEX Visits_HospitalID ON Visits (HospitalID);
CREATE INDEX Visits_LinkmanID ON Visits (LinkmanID);
CREATE INDEX Visits_ProductID ON Visits (ProductID, Date);
CREATE INDEX Visits_HspDepartmentID ON Visits (HspDepartmentID);
CREATE INDEX Visits_EffectEvaluateID ON Visits (EffectEvaluateID);
CREATE INDEX Visits_VoucherID ON Visits (VoucherID);

CREATE TABLE DailyExpenses (
  DailyExpenseID GUID TEXT NOT NULL PRIMARY KEY,
  EmployeeID GUID TEXT REFERENCES Employees (EmployeeID),
  ExpenseTypeID INTEGER REFERENCES SExpenses (ExpenseID),
  Date DATE TEXT,
  Expense MONEY INTEGER,
  Remark TEXT
);
CREATE INDEX DailyExpenses_EmployeeID ON DailyExpenses (EmployeeID, Date);
CREATE INDEX DailyExpenses_Date ON DailyExpenses (Date);
CREATE INDEX DailyExpenses_ExpenseTypeID ON DailyExpenses (ExpenseTypeID, Date);

-- Promotions.
CREATE TABLE Ploies (
  PloyID GUID TEXT NOT NULL PRIMARY KEY,
  Description TEXT CHECK (length(Description) <= 40),
  ProductID INTEGER REFERENCES Products (ProductID),
  PloyTypeID INTEGER REFERENCES SPloyTypes (PloyTypeID),
  Expense MONEY INTEGER,
  AreaID INTEGER REFERENCES SAreas (AreaID),
  DepartmentID GUID TEXT,
  BeginDate DATE TEXT,
  EndDate DATE TEXT,
  Address TEXT CHECK (length(Address) <= 50),
  EffectID INTEGER REFERENCES SEffectEvaluates (EffectEvaluateID),
  Remark TEXT,
  Sale INTEGER
);
CREATE INDEX Ploies_DepartmentID ON Ploies (DepartmentID);
CREATE INDEX Ploies_BeginDate ON Ploies (BeginDate);
CREATE INDEX Ploies_ProductID ON Ploies (ProductID, BeginDate);
CREATE INDEX Ploies_PloyTypeID ON Ploies (PloyTypeID);
CREATE INDEX Ploies_AreaID ON Ploies (AreaID);
CREATE INDEX Ploies_EffectID ON Ploies (EffectID);

CREATE TABLE PloyEmployees (
  PloyID GUID TEXT NOT NULL REFERENCES Ploies (PloyID) ON DELETE CASCADE,
  EmployeeID GUID TEXT REFERENCES Employees (EmployeeID),
  PloyRoleID INTEGER REFERENCES SPloyRoles (PloyRoleID),
  Expense MONEY INTEGER
);
CREATE INDEX PloyEmployees_PloyID ON PloyEmployees (PloyID);
CREATE INDEX PloyEmployees_EmployeeID ON PloyEmployees (EmployeeID);
CREATE INDEX PloyEmployees_PloyRoleID ON PloyEmployees (PloyRoleID);

-- Sales at hospitals as reported.
CREATE TABLE ProductSales (
  ProductSaleID GUID TEXT NOT NULL PRIMARY KEY,
  DepartmentID GUID TEXT,
  BusinessCorpID GUID TEXT REFERENCES BusinessCorps (BusinessCorpID),
  Date DATETIME TEXT,
  HospitalID GUID TEXT REFERENCES Hospitals (HospitalID),
  ProductID INTEGER REFERENCES Products (ProductID),
  Quantity INTEGER,
  Sum MONEY INTEGER,
  Remark TEXT
);
CREATE INDEX ProductSales_DepartmentID ON ProductSales (DepartmentID);
CREATE INDEX ProductSales_Date ON ProductSales (Date);
CREATE INDEX ProductSales_BusinessCorpID ON ProductSales (BusinessCorpID);
CREATE INDEX ProductSales_HospitalID ON ProductSales (HospitalID);
CREATE INDEX ProductSales_ProductID ON ProductSales (ProductID, Date);

-- Sales to distributors.
CREATE TABLE BusinessSales (
  BusinessSaleID GUID TEXT NOT NULL PRIMARY KEY,
  DepartmentID GUID TEXT,
  Date DATETIME TEXT,
  BusinessCorpID GUID TEXT REFERENCES BusinessCorps (BusinessCorpID),
  ProductID INTEGER REFERENCES Products (ProductID),
  Quantity INTEGER,
  Remark TEXT,
  Sum MONEY INTEGER
);
CREATE INDEX BusinessSales_DepartmentID ON BusinessSales (DepartmentID);
CREATE INDEX BusinessSales_Date ON BusinessSales (Date);
CREATE INDEX BusinessSales_BusinessCorpID ON BusinessSales (BusinessCorpID);
CREATE INDEX BusinessSales_ProductID ON BusinessSales (ProductID, Date);

-- System tables --------------------------------------------------------------------

CREATE TABLE USysTables (
  TableID INTEGER PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 30),
  Description TEXT CHECK (length(Description) <= 20),
  Type TEXT CHECK (length(Type) <= 10)
);
CREATE UNIQUE INDEX USysTables_Name ON USysTables (Name);

-- Replica filters; the marker <CurrentDepartments> stands for the exported units.
CREATE TABLE USysFilters (
  TableID INTEGER REFERENCES USysTables (TableID) ON DELETE CASCADE,
  FilterType INTEGER,
  Filter TEXT
);
CREATE INDEX USysFilters_TableID ON USysFilters (TableID);

-- The department scope of the login. Its rows live in the memory of each
-- connection (the module is registered when a book is opened), so two
-- programs on one book keep scopes of their own.
CREATE VIRTUAL TABLE CurrentDepartments USING zavora_scope;

-- Characters and their pinyin, for spell codes.
CREATE TABLE SPinyin (
  HZ TEXT CHECK (length(HZ) <= 20),
  PYM TEXT CHECK (length(PYM) <= 20)
);
CREATE INDEX SPinyin_HZ ON SPinyin (HZ);

CREATE TABLE IniFiles (
  FileID GUID TEXT NOT NULL PRIMARY KEY,
  Name TEXT CHECK (length(Name) <= 50)
);

CREATE TABLE IniSections (
  SectionID GUID TEXT NOT NULL PRIMARY KEY,
  FileID GUID TEXT REFERENCES IniFiles (FileID) ON DELETE CASCADE,
  Name TEXT CHECK (length(Name) <= 50)
);
CREATE INDEX IniSections_FileID ON IniSections (FileID);

CREATE TABLE IniKeys (
  KeyID GUID TEXT NOT NULL PRIMARY KEY,
  SectionID GUID TEXT REFERENCES IniSections (SectionID) ON DELETE CASCADE,
  Name TEXT CHECK (length(Name) <= 50),
  Value TEXT
);
CREATE INDEX IniKeys_SectionID ON IniKeys (SectionID);

-- Users. Password holds a salted hash of the password, never the password.
CREATE TABLE ScrUsers (
  UserID GUID TEXT NOT NULL PRIMARY KEY,
  UserName TEXT CHECK (length(UserName) <= 10),
  Password TEXT CHECK (length(Password) <= 127),
  DepartmentID GUID TEXT
);
CREATE INDEX ScrUsers_DepartmentID ON ScrUsers (DepartmentID);
CREATE INDEX ScrUsers_UserName ON ScrUsers (UserName);

-- Folders and items of the custom report library.
CREATE TABLE rbFolder (
  FolderID INTEGER PRIMARY KEY,
  FolderName TEXT CHECK (length(FolderName) <= 50),
  ParentID INTEGER
);

CREATE TABLE rbItem (
  ItemID INTEGER PRIMARY KEY,
  ItemName TEXT CHECK (length(ItemName) <= 50),
  FolderID INTEGER
);
CREATE INDEX folder_id ON rbItem (FolderID);
