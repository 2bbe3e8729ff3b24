-- The views the program reads and writes by name.
--
-- Each view shows its base table's columns and nothing else: the display names
-- (employee, hospital, department, ...) are lookup fields the program resolves
-- from its own lists, and a report that prints names joins them in its own
-- statement. Joining a name per row costs the engine far more than the client's
-- hash lookup, and only the rows on screen need one. All views accept INSERT,
-- UPDATE and DELETE through INSTEAD OF triggers that write the base table by
-- its key.
--
-- Department scope: the lists a field office should see restricted show only
-- the rows whose unit is in CurrentDepartments (the login's scope, held per
-- connection); a row without a unit stays visible, so nothing saved vanishes.
-- Hospitals, linkmans, employees, promotions and sales go by their own
-- DepartmentID, visits and daily expenses by their employee's.
-- The scope condition is written with a unary plus so that it never drives the
-- choice of index: a plain scan with a set lookup per row beats walking an index
-- over most of a table, and keys (VisitID, HospitalID, dates) keep their indexes.

CREATE VIEW DepartmentsView AS
SELECT D.DepartmentID, D.Name, D.OfficeID, D.Type, D.Spell
FROM Departments AS D;

CREATE VIEW HospitalsView AS
SELECT H.HospitalID, H.Code, H.Name, H.HspGradeID, H.HspFeatureID, H.AreaID, H.Address,
  H.Postalcode, H.Telphone, H.Fax, H.ChargeDoctorNum, H.InDoctorNum, H.StockMoney,
  H.UseAppraiseID, H.PotentialAppraiseID, H.OutLimit, H.InLimit, H.BedNum, H.DailyQty,
  H.Remark, H.DepartmentID, H.Spell,
  H.Creation_UserID, H.Creation_DateTime, H.Modification_UserID, H.Modification_DateTime,
  H.Deleted, H.Deletion_UserID, H.Deletion_DateTime
FROM Hospitals AS H
WHERE +H.DepartmentID IS NULL
   OR +H.DepartmentID IN (SELECT DepartmentID FROM CurrentDepartments);

CREATE VIEW LinkmansView AS
SELECT L.LinkmanID, L.Name, L.SexID, L.HospitalID, L.HspDepartmentID, L.InnerName,
  L.HspPositionID, L.TechnicalTitleID, L.Telephone, L.Handset, L.Pager, L.UseAppraiseId,
  L.CanBuyDrug, L.GoodVisitTimeID, L.GoodVisitAddress, L.BirthDate, L.OperSpecialtyID,
  L.School, L.EducateDegreeID, L.EnglishDegreeID, L.PrelectPerformID, L.ResearchWay,
  L.Partnet, L.PatnetCorp, L.PsnAddress, L.PsnPostalcode, L.PsnTelphone, L.Remark,
  L.DepartmentID, L.Spell,
  L.Creation_UserID, L.Creation_DateTime, L.Modification_UserID, L.Modification_DateTime,
  L.Deleted, L.Deletion_UserID, L.Deletion_DateTime
FROM Linkmans AS L
WHERE +L.DepartmentID IS NULL
   OR +L.DepartmentID IN (SELECT DepartmentID FROM CurrentDepartments);

-- The posting columns (DepartmentID, PositionID, Pay, PayGradeID,
-- EmployeeChangeID) come from the employee's latest change row (by Date, then
-- by insertion); a column that row leaves empty, or an employee without change
-- rows, shows the employee row's own value.
CREATE VIEW EmployeesView AS
SELECT E.EmployeeID, E.Code, E.Name, E.SexID, E.BirthDate, E.EducateDegreeID, E.MarriageID,
  E.NativePlaceID, E.ProcreateID, E.JoinDate,
  COALESCE(C.PositionID, E.PositionID) AS PositionID,
  COALESCE(C.EmployeeChangeID, E.EmployeeChangeID) AS EmployeeChangeID,
  COALESCE(C.Pay, E.Pay) AS Pay,
  COALESCE(C.PayGradeID, E.PayGradeID) AS PayGradeID,
  COALESCE(C.DepartmentID, E.DepartmentID) AS DepartmentID,
  E.Telphone, E.Handset, E.Pager, E.BargainCode, E.BargainID, E.IDCardNo, E.PsnAddress,
  E.PsnTelphone, E.PsnAreaID, E.PsnPostalcode, E.EMail, E.UrgencyLinkman, E.ArchivesWhere,
  E.ArchivesAttachDate, E.InsuranceCode, E.InsuranceDate, E.InsuranceGradeID, E.Photo,
  E.Remark, E.FinishSchool, E.Active, E.Spell,
  E.Creation_UserID, E.Creation_DateTime, E.Modification_UserID, E.Modification_DateTime,
  E.Deleted, E.Deletion_UserID, E.Deletion_DateTime
FROM Employees AS E
LEFT JOIN EmployeeChanges AS C ON C.rowid =
  (SELECT C2.rowid FROM EmployeeChanges AS C2 WHERE C2.EmployeeID = E.EmployeeID
   ORDER BY C2.Date DESC, C2.rowid DESC LIMIT 1)
WHERE COALESCE(C.DepartmentID, E.DepartmentID) IS NULL
   OR COALESCE(C.DepartmentID, E.DepartmentID) IN (SELECT DepartmentID FROM CurrentDepartments);

-- A visit is visible when its employee is (or it has none).
CREATE VIEW VisitsView AS
SELECT V.VisitID, V.EmployeeID, V.HospitalID, V.HspDepartmentID, V.LinkmanID, V.ProductID,
  V.EffectEvaluateID, V.VoucherID, V.Date, V.Sale, V.Expense, V.Remark
FROM Visits AS V
WHERE +V.EmployeeID IS NULL
   OR +V.EmployeeID IN (SELECT EmployeeID FROM EmployeesView);

-- A daily expense is visible when its employee is (or it has none).
CREATE VIEW DailyExpensesView AS
SELECT X.DailyExpenseID, X.EmployeeID, X.ExpenseTypeID, X.Date, X.Expense, X.Remark
FROM DailyExpenses AS X
WHERE +X.EmployeeID IS NULL
   OR +X.EmployeeID IN (SELECT EmployeeID FROM EmployeesView);

CREATE VIEW PloiesView AS
SELECT PL.PloyID, PL.Description, PL.ProductID, PL.PloyTypeID, PL.Expense, PL.AreaID,
  PL.DepartmentID, PL.BeginDate, PL.EndDate, PL.Address, PL.EffectID, PL.Remark, PL.Sale
FROM Ploies AS PL
WHERE +PL.DepartmentID IS NULL
   OR +PL.DepartmentID IN (SELECT DepartmentID FROM CurrentDepartments);

CREATE VIEW ProductSalesView AS
SELECT PS.ProductSaleID, PS.DepartmentID, PS.BusinessCorpID, PS.Date, PS.HospitalID,
  PS.ProductID, PS.Quantity, PS.Sum, PS.Remark
FROM ProductSales AS PS
WHERE +PS.DepartmentID IS NULL
   OR +PS.DepartmentID IN (SELECT DepartmentID FROM CurrentDepartments);

CREATE VIEW BusinessSalesView AS
SELECT BS.BusinessSaleID, BS.DepartmentID, BS.Date, BS.BusinessCorpID, BS.ProductID,
  BS.Quantity, BS.Remark, BS.Sum
FROM BusinessSales AS BS
WHERE +BS.DepartmentID IS NULL
   OR +BS.DepartmentID IN (SELECT DepartmentID FROM CurrentDepartments);

-- Writing through the views ----------------------------------------------------

CREATE TRIGGER DepartmentsView_Insert INSTEAD OF INSERT ON DepartmentsView
BEGIN
  INSERT INTO Departments (DepartmentID, Name, Type, OfficeID, Spell)
  VALUES (NEW.DepartmentID, NEW.Name, NEW.Type, NEW.OfficeID, NEW.Spell);
END;

CREATE TRIGGER DepartmentsView_Update INSTEAD OF UPDATE ON DepartmentsView
BEGIN
  UPDATE Departments SET DepartmentID = NEW.DepartmentID, Name = NEW.Name,
    Type = NEW.Type, OfficeID = NEW.OfficeID, Spell = NEW.Spell
  WHERE DepartmentID = OLD.DepartmentID;
END;

CREATE TRIGGER DepartmentsView_Delete INSTEAD OF DELETE ON DepartmentsView
BEGIN
  DELETE FROM Departments WHERE DepartmentID = OLD.DepartmentID;
END;

CREATE TRIGGER HospitalsView_Insert INSTEAD OF INSERT ON HospitalsView
BEGIN
  INSERT INTO Hospitals (HospitalID, Code, Name, HspGradeID, HspFeatureID, AreaID,
    Address, Postalcode, Telphone, Fax, ChargeDoctorNum, InDoctorNum, StockMoney,
    UseAppraiseID, PotentialAppraiseID, OutLimit, InLimit, BedNum, DailyQty, Remark,
    DepartmentID, Spell, Creation_UserID, Creation_DateTime, Modification_UserID,
    Modification_DateTime, Deleted, Deletion_UserID, Deletion_DateTime)
  VALUES (NEW.HospitalID, NEW.Code, NEW.Name, NEW.HspGradeID, NEW.HspFeatureID,
    NEW.AreaID, NEW.Address, NEW.Postalcode, NEW.Telphone, NEW.Fax, NEW.ChargeDoctorNum,
    NEW.InDoctorNum, NEW.StockMoney, NEW.UseAppraiseID, NEW.PotentialAppraiseID,
    NEW.OutLimit, NEW.InLimit, NEW.BedNum, NEW.DailyQty, NEW.Remark, NEW.DepartmentID,
    NEW.Spell, NEW.Creation_UserID, NEW.Creation_DateTime, NEW.Modification_UserID,
    NEW.Modification_DateTime, NEW.Deleted, NEW.Deletion_UserID, NEW.Deletion_DateTime);
END;

CREATE TRIGGER HospitalsView_Update INSTEAD OF UPDATE ON HospitalsView
BEGIN
  UPDATE Hospitals SET HospitalID = NEW.HospitalID, Code = NEW.Code, Name = NEW.Name,
    HspGradeID = NEW.HspGradeID, HspFeatureID = NEW.HspFeatureID, AreaID = NEW.AreaID,
    Address = NEW.Address, Postalcode = NEW.Postalcode, Telphone = NEW.Telphone,
    Fax = NEW.Fax, ChargeDoctorNum = NEW.ChargeDoctorNum, InDoctorNum = NEW.InDoctorNum,
    StockMoney = NEW.StockMoney, UseAppraiseID = NEW.UseAppraiseID,
    PotentialAppraiseID = NEW.PotentialAppraiseID, OutLimit = NEW.OutLimit,
    InLimit = NEW.InLimit, BedNum = NEW.BedNum, DailyQty = NEW.DailyQty,
    Remark = NEW.Remark, DepartmentID = NEW.DepartmentID, Spell = NEW.Spell,
    Creation_UserID = NEW.Creation_UserID, Creation_DateTime = NEW.Creation_DateTime,
    Modification_UserID = NEW.Modification_UserID,
    Modification_DateTime = NEW.Modification_DateTime, Deleted = NEW.Deleted,
    Deletion_UserID = NEW.Deletion_UserID, Deletion_DateTime = NEW.Deletion_DateTime
  WHERE HospitalID = OLD.HospitalID;
END;

CREATE TRIGGER HospitalsView_Delete INSTEAD OF DELETE ON HospitalsView
BEGIN
  DELETE FROM Hospitals WHERE HospitalID = OLD.HospitalID;
END;

CREATE TRIGGER LinkmansView_Insert INSTEAD OF INSERT ON LinkmansView
BEGIN
  INSERT INTO Linkmans (LinkmanID, Name, SexID, HospitalID, HspDepartmentID,
    InnerName, HspPositionID, TechnicalTitleID, Telephone, Handset, Pager, UseAppraiseId,
    CanBuyDrug, GoodVisitTimeID, GoodVisitAddress, BirthDate, OperSpecialtyID, School,
    EducateDegreeID, EnglishDegreeID, PrelectPerformID, ResearchWay, Partnet, PatnetCorp,
    PsnAddress, PsnPostalcode, PsnTelphone, Remark, DepartmentID, Spell, Creation_UserID,
    Creation_DateTime, Modification_UserID, Modification_DateTime, Deleted,
    Deletion_UserID, Deletion_DateTime)
  VALUES (NEW.LinkmanID, NEW.Name, NEW.SexID, NEW.HospitalID, NEW.HspDepartmentID,
    NEW.InnerName, NEW.HspPositionID, NEW.TechnicalTitleID, NEW.Telephone, NEW.Handset,
    NEW.Pager, NEW.UseAppraiseId, NEW.CanBuyDrug, NEW.GoodVisitTimeID,
    NEW.GoodVisitAddress, NEW.BirthDate, NEW.OperSpecialtyID, NEW.School,
    NEW.EducateDegreeID, NEW.EnglishDegreeID, NEW.PrelectPerformID, NEW.ResearchWay,
    NEW.Partnet, NEW.PatnetCorp, NEW.PsnAddress, NEW.PsnPostalcode, NEW.PsnTelphone,
    NEW.Remark, NEW.DepartmentID, NEW.Spell, NEW.Creation_UserID, NEW.Creation_DateTime,
    NEW.Modification_UserID, NEW.Modification_DateTime, NEW.Deleted, NEW.Deletion_UserID,
    NEW.Deletion_DateTime);
END;

CREATE TRIGGER LinkmansView_Update INSTEAD OF UPDATE ON LinkmansView
BEGIN
  UPDATE Linkmans SET LinkmanID = NEW.LinkmanID, Name = NEW.Name, SexID = NEW.SexID,
    HospitalID = NEW.HospitalID, HspDepartmentID = NEW.HspDepartmentID,
    InnerName = NEW.InnerName, HspPositionID = NEW.HspPositionID,
    TechnicalTitleID = NEW.TechnicalTitleID, Telephone = NEW.Telephone,
    Handset = NEW.Handset, Pager = NEW.Pager, UseAppraiseId = NEW.UseAppraiseId,
    CanBuyDrug = NEW.CanBuyDrug, GoodVisitTimeID = NEW.GoodVisitTimeID,
    GoodVisitAddress = NEW.GoodVisitAddress, BirthDate = NEW.BirthDate,
    OperSpecialtyID = NEW.OperSpecialtyID, School = NEW.School,
    EducateDegreeID = NEW.EducateDegreeID, EnglishDegreeID = NEW.EnglishDegreeID,
    PrelectPerformID = NEW.PrelectPerformID, ResearchWay = NEW.ResearchWay,
    Partnet = NEW.Partnet, PatnetCorp = NEW.PatnetCorp, PsnAddress = NEW.PsnAddress,
    PsnPostalcode = NEW.PsnPostalcode, PsnTelphone = NEW.PsnTelphone,
    Remark = NEW.Remark, DepartmentID = NEW.DepartmentID, Spell = NEW.Spell,
    Creation_UserID = NEW.Creation_UserID, Creation_DateTime = NEW.Creation_DateTime,
    Modification_UserID = NEW.Modification_UserID,
    Modification_DateTime = NEW.Modification_DateTime, Deleted = NEW.Deleted,
    Deletion_UserID = NEW.Deletion_UserID, Deletion_DateTime = NEW.Deletion_DateTime
  WHERE LinkmanID = OLD.LinkmanID;
END;

CREATE TRIGGER LinkmansView_Delete INSTEAD OF DELETE ON LinkmansView
BEGIN
  DELETE FROM Linkmans WHERE LinkmanID = OLD.LinkmanID;
END;

CREATE TRIGGER EmployeesView_Insert INSTEAD OF INSERT ON EmployeesView
BEGIN
  INSERT INTO Employees (EmployeeID, Code, Name, SexID, BirthDate, EducateDegreeID,
    MarriageID, NativePlaceID, ProcreateID, JoinDate, PositionID, EmployeeChangeID, Pay,
    PayGradeID, DepartmentID, Telphone, Handset, Pager, BargainCode, BargainID, IDCardNo,
    PsnAddress, PsnTelphone, PsnAreaID, PsnPostalcode, EMail, UrgencyLinkman,
    ArchivesWhere, ArchivesAttachDate, InsuranceCode, InsuranceDate, InsuranceGradeID,
    Photo, Remark, FinishSchool, Active, Spell, Creation_UserID, Creation_DateTime,
    Modification_UserID, Modification_DateTime, Deleted, Deletion_UserID,
    Deletion_DateTime)
  VALUES (NEW.EmployeeID, NEW.Code, NEW.Name, NEW.SexID, NEW.BirthDate,
    NEW.EducateDegreeID, NEW.MarriageID, NEW.NativePlaceID, NEW.ProcreateID,
    NEW.JoinDate, NEW.PositionID, NEW.EmployeeChangeID, NEW.Pay, NEW.PayGradeID,
    NEW.DepartmentID, NEW.Telphone, NEW.Handset, NEW.Pager, NEW.BargainCode,
    NEW.BargainID, NEW.IDCardNo, NEW.PsnAddress, NEW.PsnTelphone, NEW.PsnAreaID,
    NEW.PsnPostalcode, NEW.EMail, NEW.UrgencyLinkman, NEW.ArchivesWhere,
    NEW.ArchivesAttachDate, NEW.InsuranceCode, NEW.InsuranceDate, NEW.InsuranceGradeID,
    NEW.Photo, NEW.Remark, NEW.FinishSchool, NEW.Active, NEW.Spell, NEW.Creation_UserID,
    NEW.Creation_DateTime, NEW.Modification_UserID, NEW.Modification_DateTime,
    NEW.Deleted, NEW.Deletion_UserID, NEW.Deletion_DateTime);
END;

CREATE TRIGGER EmployeesView_Update INSTEAD OF UPDATE ON EmployeesView
BEGIN
  UPDATE Employees SET EmployeeID = NEW.EmployeeID, Code = NEW.Code, Name = NEW.Name,
    SexID = NEW.SexID, BirthDate = NEW.BirthDate, EducateDegreeID = NEW.EducateDegreeID,
    MarriageID = NEW.MarriageID, NativePlaceID = NEW.NativePlaceID,
    ProcreateID = NEW.ProcreateID, JoinDate = NEW.JoinDate, PositionID = NEW.PositionID,
    EmployeeChangeID = NEW.EmployeeChangeID, Pay = NEW.Pay, PayGradeID = NEW.PayGradeID,
    DepartmentID = NEW.DepartmentID, Telphone = NEW.Telphone, Handset = NEW.Handset,
    Pager = NEW.Pager, BargainCode = NEW.BargainCode, BargainID = NEW.BargainID,
    IDCardNo = NEW.IDCardNo, PsnAddress = NEW.PsnAddress, PsnTelphone = NEW.PsnTelphone,
    PsnAreaID = NEW.PsnAreaID, PsnPostalcode = NEW.PsnPostalcode, EMail = NEW.EMail,
    UrgencyLinkman = NEW.UrgencyLinkman, ArchivesWhere = NEW.ArchivesWhere,
    ArchivesAttachDate = NEW.ArchivesAttachDate, InsuranceCode = NEW.InsuranceCode,
    InsuranceDate = NEW.InsuranceDate, InsuranceGradeID = NEW.InsuranceGradeID,
    Photo = NEW.Photo, Remark = NEW.Remark, FinishSchool = NEW.FinishSchool,
    Active = NEW.Active, Spell = NEW.Spell, Creation_UserID = NEW.Creation_UserID,
    Creation_DateTime = NEW.Creation_DateTime,
    Modification_UserID = NEW.Modification_UserID,
    Modification_DateTime = NEW.Modification_DateTime, Deleted = NEW.Deleted,
    Deletion_UserID = NEW.Deletion_UserID, Deletion_DateTime = NEW.Deletion_DateTime
  WHERE EmployeeID = OLD.EmployeeID;
  -- A posting changed through the view is written to the change row it came from.
  UPDATE EmployeeChanges SET DepartmentID = NEW.DepartmentID, PositionID = NEW.PositionID,
    Pay = NEW.Pay, PayGradeID = NEW.PayGradeID
  WHERE EmployeeChangeID = OLD.EmployeeChangeID
    AND (NEW.DepartmentID IS NOT OLD.DepartmentID OR NEW.PositionID IS NOT OLD.PositionID
         OR NEW.Pay IS NOT OLD.Pay OR NEW.PayGradeID IS NOT OLD.PayGradeID);
END;

CREATE TRIGGER EmployeesView_Delete INSTEAD OF DELETE ON EmployeesView
BEGIN
  DELETE FROM Employees WHERE EmployeeID = OLD.EmployeeID;
END;

CREATE TRIGGER VisitsView_Insert INSTEAD OF INSERT ON VisitsView
BEGIN
  INSERT INTO Visits (VisitID, EmployeeID, HospitalID, HspDepartmentID, LinkmanID,
    ProductID, EffectEvaluateID, VoucherID, Date, Sale, Expense, Remark)
  VALUES (NEW.VisitID, NEW.EmployeeID, NEW.HospitalID, NEW.HspDepartmentID,
    NEW.LinkmanID, NEW.ProductID, NEW.EffectEvaluateID, NEW.VoucherID, NEW.Date,
    NEW.Sale, NEW.Expense, NEW.Remark);
END;

CREATE TRIGGER VisitsView_Update INSTEAD OF UPDATE ON VisitsView
BEGIN
  UPDATE Visits SET VisitID = NEW.VisitID, EmployeeID = NEW.EmployeeID,
    HospitalID = NEW.HospitalID, HspDepartmentID = NEW.HspDepartmentID,
    LinkmanID = NEW.LinkmanID, ProductID = NEW.ProductID,
    EffectEvaluateID = NEW.EffectEvaluateID, VoucherID = NEW.VoucherID, Date = NEW.Date,
    Sale = NEW.Sale, Expense = NEW.Expense, Remark = NEW.Remark
  WHERE VisitID = OLD.VisitID;
END;

CREATE TRIGGER VisitsView_Delete INSTEAD OF DELETE ON VisitsView
BEGIN
  DELETE FROM Visits WHERE VisitID = OLD.VisitID;
END;

CREATE TRIGGER DailyExpensesView_Insert INSTEAD OF INSERT ON DailyExpensesView
BEGIN
  INSERT INTO DailyExpenses (DailyExpenseID, EmployeeID, ExpenseTypeID, Date, Expense, Remark)
  VALUES (NEW.DailyExpenseID, NEW.EmployeeID, NEW.ExpenseTypeID, NEW.Date, NEW.Expense,
    NEW.Remark);
END;

CREATE TRIGGER DailyExpensesView_Update INSTEAD OF UPDATE ON DailyExpensesView
BEGIN
  UPDATE DailyExpenses SET DailyExpenseID = NEW.DailyExpenseID, EmployeeID = NEW.EmployeeID,
    ExpenseTypeID = NEW.ExpenseTypeID, Date = NEW.Date, Expense = NEW.Expense,
    Remark = NEW.Remark
  WHERE DailyExpenseID = OLD.DailyExpenseID;
END;

CREATE TRIGGER DailyExpensesView_Delete INSTEAD OF DELETE ON DailyExpensesView
BEGIN
  DELETE FROM DailyExpenses WHERE DailyExpenseID = OLD.DailyExpenseID;
END;

CREATE TRIGGER PloiesView_Insert INSTEAD OF INSERT ON PloiesView
BEGIN
  INSERT INTO Ploies (PloyID, Description, ProductID, PloyTypeID, Expense, AreaID,
    DepartmentID, BeginDate, EndDate, Address, EffectID, Remark, Sale)
  VALUES (NEW.PloyID, NEW.Description, NEW.ProductID, NEW.PloyTypeID, NEW.Expense,
    NEW.AreaID, NEW.DepartmentID, NEW.BeginDate, NEW.EndDate, NEW.Address, NEW.EffectID,
    NEW.Remark, NEW.Sale);
END;

CREATE TRIGGER PloiesView_Update INSTEAD OF UPDATE ON PloiesView
BEGIN
  UPDATE Ploies SET PloyID = NEW.PloyID, Description = NEW.Description,
    ProductID = NEW.ProductID, PloyTypeID = NEW.PloyTypeID, Expense = NEW.Expense,
    AreaID = NEW.AreaID, DepartmentID = NEW.DepartmentID, BeginDate = NEW.BeginDate,
    EndDate = NEW.EndDate, Address = NEW.Address, EffectID = NEW.EffectID,
    Remark = NEW.Remark, Sale = NEW.Sale
  WHERE PloyID = OLD.PloyID;
END;

CREATE TRIGGER PloiesView_Delete INSTEAD OF DELETE ON PloiesView
BEGIN
  DELETE FROM Ploies WHERE PloyID = OLD.PloyID;
END;

CREATE TRIGGER ProductSalesView_Insert INSTEAD OF INSERT ON ProductSalesView
BEGIN
  INSERT INTO ProductSales (ProductSaleID, DepartmentID, BusinessCorpID, Date,
    HospitalID, ProductID, Quantity, Sum, Remark)
  VALUES (NEW.ProductSaleID, NEW.DepartmentID, NEW.BusinessCorpID, NEW.Date,
    NEW.HospitalID, NEW.ProductID, NEW.Quantity, NEW.Sum, NEW.Remark);
END;

CREATE TRIGGER ProductSalesView_Update INSTEAD OF UPDATE ON ProductSalesView
BEGIN
  UPDATE ProductSales SET ProductSaleID = NEW.ProductSaleID,
    DepartmentID = NEW.DepartmentID, BusinessCorpID = NEW.BusinessCorpID,
    Date = NEW.Date, HospitalID = NEW.HospitalID, ProductID = NEW.ProductID,
    Quantity = NEW.Quantity, Sum = NEW.Sum, Remark = NEW.Remark
  WHERE ProductSaleID = OLD.ProductSaleID;
END;

CREATE TRIGGER ProductSalesView_Delete INSTEAD OF DELETE ON ProductSalesView
BEGIN
  DELETE FROM ProductSales WHERE ProductSaleID = OLD.ProductSaleID;
END;

CREATE TRIGGER BusinessSalesView_Insert INSTEAD OF INSERT ON BusinessSalesView
BEGIN
  INSERT INTO BusinessSales (BusinessSaleID, DepartmentID, Date, BusinessCorpID,
    ProductID, Quantity, Remark, Sum)
  VALUES (NEW.BusinessSaleID, NEW.DepartmentID, NEW.Date, NEW.BusinessCorpID,
    NEW.ProductID, NEW.Quantity, NEW.Remark, NEW.Sum);
END;

CREATE TRIGGER BusinessSalesView_Update INSTEAD OF UPDATE ON BusinessSalesView
BEGIN
  UPDATE BusinessSales SET BusinessSaleID = NEW.BusinessSaleID,
    DepartmentID = NEW.DepartmentID, Date = NEW.Date,
    BusinessCorpID = NEW.BusinessCorpID, ProductID = NEW.ProductID,
    Quantity = NEW.Quantity, Remark = NEW.Remark, Sum = NEW.Sum
  WHERE BusinessSaleID = OLD.BusinessSaleID;
END;

CREATE TRIGGER BusinessSalesView_Delete INSTEAD OF DELETE ON BusinessSalesView
BEGIN
  DELETE FROM BusinessSales WHERE BusinessSaleID = OLD.BusinessSaleID;
END;
