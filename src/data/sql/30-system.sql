-- System rows of the model book: the table list with the Chinese titles, the
-- replica filters, the book's own department and the built-in administrator.

-- One row per table. The title appears as the dictionary name and in the
-- message that refuses deleting a record still in use; "D" in Type marks a
-- dictionary the user may edit.
INSERT INTO USysTables (TableID, Name, Description, Type) VALUES
  (1, 'Hospitals', '医院', ''),
  (2, 'HspCompetitiveProducts', '医院竞争产品', ''),
  (3, 'HspSpecialDepartments', '医院特色科室', ''),
  (4, 'HospitalProducts', '医院使用产品', ''),
  (5, 'Linkmans', '联系人', ''),
  (6, 'LinkmanLikes', '联系人爱好', ''),
  (7, 'LinkmanFamily', '联系人家庭成员', ''),
  (8, 'LmReadPublications', '联系人阅读刊物', ''),
  (9, 'LinkmanJoinAcademies', '联系人参加学会', ''),
  (10, 'Products', '产品', ''),
  (11, 'Offices', '办事处', ''),
  (12, 'Departments', '部门/办事处', ''),
  (13, 'Employees', '员工', ''),
  (14, 'EmployeeChanges', '员工变动', ''),
  (15, 'Trains', '培训', ''),
  (16, 'EmployeeTrains', '员工培训', ''),
  (17, 'Visits', '活动', ''),
  (18, 'DailyExpenses', '其他开支', ''),
  (19, 'Ploies', '推广', ''),
  (20, 'PloyEmployees', '推广参加人员', ''),
  (21, 'ProductSales', '实际销售', ''),
  (22, 'BusinessSales', '商业销售', ''),
  (23, 'BusinessCorps', '商业公司', ''),
  (24, 'Corporations', '公司', ''),
  (25, 'SSex', '性别', 'D'),
  (26, 'SAreas', '地区', 'D'),
  (27, 'SPositions', '职位', 'D'),
  (28, 'SEducateDegrees', '文化程度', 'D'),
  (29, 'SHspGrades', '医院等级', 'D'),
  (30, 'SHspFeatures', '医院特色', 'D'),
  (31, 'SUsingAppraises', '用药评价', 'D'),
  (32, 'SPotentialAppraises', '潜力评级', 'D'),
  (33, 'SHspPositions', '医院职位', 'D'),
  (34, 'STechnicalTitles', '职称', 'D'),
  (35, 'SOperationSpecialties', '业务专长', 'D'),
  (36, 'SEnglishDegrees', '英语等级', 'D'),
  (37, 'SGoodVisitTimes', '最佳访问时间', 'D'),
  (38, 'SPrelectPerforms', '讲课表现', 'D'),
  (39, 'SHspDepartments', '科室', 'D'),
  (40, 'SLikes', '爱好', 'D'),
  (41, 'SVouchers', '凭证', 'D'),
  (42, 'SEffectEvaluates', '效果估计', 'D'),
  (43, 'SPloyTypes', '推广类型', 'D'),
  (44, 'SPloyRoles', '推广角色', 'D'),
  (45, 'SExpenseTypes', '开支类别', 'D'),
  (46, 'SExpenses', '开支项目', 'D'),
  (47, 'SPayGrades', '薪金级别', 'D'),
  (48, 'SInsuranceGrades', '保险级别', 'D'),
  (49, 'SMarriages', '婚姻状况', 'D'),
  (50, 'SNativePlaces', '籍贯', 'D'),
  (51, 'SProcreates', '生育状况', 'D'),
  (52, 'Bargains', '合同类型', 'D'),
  (53, 'USysTables', '系统表', ''),
  (54, 'USysFilters', '复制筛选条件', ''),
  (55, 'SPinyin', '拼音表', ''),
  (56, 'IniFiles', '设置文件', ''),
  (57, 'IniSections', '设置节', ''),
  (58, 'IniKeys', '设置项', ''),
  (59, 'ScrUsers', '用户', ''),
  (60, 'rbFolder', '自定义报表目录', ''),
  (61, 'rbItem', '自定义报表', '');

-- Replica filters of an office database. Type 1: a condition on the table's own
-- rows, with <CurrentDepartments> standing for the list of the exported units;
-- a row without a unit goes along. Type 2: rows that follow their master in
-- the replica, written as a condition on the master table.
INSERT INTO USysFilters (TableID, FilterType, Filter) VALUES
  (1, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (5, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (13, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (15, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (19, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (21, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (22, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments>'),
  (59, 1, 'DepartmentID IS NULL OR DepartmentID IN <CurrentDepartments> OR UserID = ''{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}'''),
  (2, 2, 'HospitalID IN (SELECT HospitalID FROM Hospitals)'),
  (3, 2, 'HospitalID IN (SELECT HospitalID FROM Hospitals)'),
  (4, 2, 'HospitalID IN (SELECT HospitalID FROM Hospitals)'),
  (6, 2, 'LinkmanID IN (SELECT LinkmanID FROM Linkmans)'),
  (7, 2, 'LinkmanID IN (SELECT LinkmanID FROM Linkmans)'),
  (8, 2, 'LinkmanID IN (SELECT LinkmanID FROM Linkmans)'),
  (9, 2, 'LinkmanID IN (SELECT LinkmanID FROM Linkmans)'),
  (14, 2, 'EmployeeID IN (SELECT EmployeeID FROM Employees)'),
  (16, 2, 'EmployeeID IN (SELECT EmployeeID FROM Employees)'),
  (17, 2, 'EmployeeID IS NULL OR EmployeeID IN (SELECT EmployeeID FROM Employees)'),
  (18, 2, 'EmployeeID IS NULL OR EmployeeID IN (SELECT EmployeeID FROM Employees)'),
  (20, 2, 'PloyID IN (SELECT PloyID FROM Ploies)');

-- The head office, the book's own department.
INSERT INTO Departments (DepartmentID, Name, Type, OfficeID, Spell)
VALUES ('{56876C91-041F-11D4-8DC9-FB823E97A00A}', '总公司', 'O', NULL, 'ZGS');
INSERT INTO Offices (OfficeID, Name, AreaID, CityID, Remark)
VALUES ('{56876C91-041F-11D4-8DC9-FB823E97A00A}', '总公司', NULL, NULL, NULL);

-- Settings file "System", section "Common", key "DepartmentID".
INSERT INTO IniFiles (FileID, Name)
VALUES ('{50421B70-40BD-41B8-9404-FDD0FA7115F3}', 'System');
INSERT INTO IniSections (SectionID, FileID, Name)
VALUES ('{A64819F1-BE13-4CE1-9248-D5FB98B3526D}', '{50421B70-40BD-41B8-9404-FDD0FA7115F3}', 'Common');
INSERT INTO IniKeys (KeyID, SectionID, Name, Value)
VALUES ('{1240D698-2C6C-4589-B22B-89A90D0FAC3D}', '{A64819F1-BE13-4CE1-9248-D5FB98B3526D}',
        'DepartmentID', '{56876C91-041F-11D4-8DC9-FB823E97A00A}');

-- The built-in administrator. The book generator stores the hash of the empty
-- initial password.
INSERT INTO ScrUsers (UserID, UserName, Password, DepartmentID)
VALUES ('{7A3F0B2E-6D4C-4E98-B5A1-0C2F3E4D5B6C}', '管理员', NULL,
        '{56876C91-041F-11D4-8DC9-FB823E97A00A}');
