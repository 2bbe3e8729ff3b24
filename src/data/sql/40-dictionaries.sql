-- Dictionary entries of the model book, each list in display order
-- ("Index" 0, 1, 2, ...). Keys are assigned by the engine in the same order.

INSERT INTO SSex (Description, "Index") VALUES
  ('男', 0),
  ('女', 1);

INSERT INTO SAreas (Description, "Index") VALUES
  ('北京', 0),
  ('天津', 1),
  ('河北', 2),
  ('山西', 3),
  ('内蒙古', 4),
  ('辽宁', 5),
  ('吉林', 6),
  ('黑龙江', 7),
  ('上海', 8),
  ('江苏', 9),
  ('浙江', 10),
  ('安徽', 11),
  ('福建', 12),
  ('江西', 13),
  ('山东', 14),
  ('河南', 15),
  ('湖北', 16),
  ('湖南', 17),
  ('广东', 18),
  ('广西', 19),
  ('海南', 20),
  ('重庆', 21),
  ('四川', 22),
  ('贵州', 23),
  ('云南', 24),
  ('西藏', 25),
  ('陕西', 26),
  ('甘肃', 27),
  ('青海', 28),
  ('宁夏', 29),
  ('新疆', 30);

INSERT INTO SPositions (Description, "Index") VALUES
  ('总经理', 0),
  ('副总经理', 1),
  ('大区经理', 2),
  ('办事处经理', 3),
  ('地区经理', 4),
  ('产品经理', 5),
  ('学术推广专员', 6),
  ('医药代表', 7),
  ('商务专员', 8),
  ('财务', 9),
  ('行政文员', 10),
  ('司机', 11);

INSERT INTO SEducateDegrees (Description, "Index") VALUES
  ('博士', 0),
  ('硕士', 1),
  ('本科', 2),
  ('大专', 3),
  ('中专', 4),
  ('高中', 5),
  ('初中及以下', 6);

INSERT INTO SHspGrades (Description, "Index") VALUES
  ('三级甲等', 0),
  ('三级乙等', 1),
  ('三级丙等', 2),
  ('二级甲等', 3),
  ('二级乙等', 4),
  ('二级丙等', 5),
  ('一级甲等', 6),
  ('一级乙等', 7),
  ('一级丙等', 8),
  ('未定级', 9);

INSERT INTO SHspFeatures (Description, "Index") VALUES
  ('综合', 0),
  ('中医', 1),
  ('中西医结合', 2),
  ('专科', 3),
  ('妇幼保健', 4),
  ('儿童', 5),
  ('肿瘤', 6),
  ('心血管', 7),
  ('传染病', 8),
  ('社区卫生服务中心', 9);

INSERT INTO SUsingAppraises (Description, "Index") VALUES
  ('大量使用', 0),
  ('经常使用', 1),
  ('偶尔使用', 2),
  ('未使用', 3);

INSERT INTO SPotentialAppraises (Description, "Index") VALUES
  ('很大', 0),
  ('较大', 1),
  ('一般', 2),
  ('较小', 3),
  ('无潜力', 4);

INSERT INTO SHspPositions (Description, "Index") VALUES
  ('院长', 0),
  ('副院长', 1),
  ('医务科长', 2),
  ('药剂科主任', 3),
  ('科主任', 4),
  ('科副主任', 5),
  ('护士长', 6),
  ('医生', 7),
  ('药师', 8),
  ('采购员', 9);

INSERT INTO STechnicalTitles (Description, "Index") VALUES
  ('主任医师', 0),
  ('副主任医师', 1),
  ('主治医师', 2),
  ('住院医师', 3),
  ('主任药师', 4),
  ('副主任药师', 5),
  ('主管药师', 6),
  ('药师', 7),
  ('主任护师', 8),
  ('副主任护师', 9),
  ('主管护师', 10),
  ('护师', 11);

INSERT INTO SOperationSpecialties (Description, "Index") VALUES
  ('心血管疾病', 0),
  ('呼吸系统疾病', 1),
  ('消化系统疾病', 2),
  ('神经系统疾病', 3),
  ('内分泌与代谢', 4),
  ('肿瘤', 5),
  ('感染性疾病', 6),
  ('肾脏病', 7),
  ('血液病', 8),
  ('风湿免疫', 9),
  ('普通外科', 10),
  ('骨科', 11),
  ('泌尿外科', 12),
  ('妇产科', 13),
  ('儿科', 14);

INSERT INTO SEnglishDegrees (Description, "Index") VALUES
  ('专业英语八级', 0),
  ('大学英语六级', 1),
  ('大学英语四级', 2),
  ('能阅读专业文献', 3),
  ('一般', 4),
  ('不懂', 5);

INSERT INTO SGoodVisitTimes (Description, "Index") VALUES
  ('上午门诊后', 0),
  ('中午', 1),
  ('下午', 2),
  ('晚上', 3),
  ('查房后', 4),
  ('周末', 5);

INSERT INTO SPrelectPerforms (Description, "Index") VALUES
  ('优秀', 0),
  ('良好', 1),
  ('一般', 2),
  ('较差', 3);

INSERT INTO SVouchers (Description, "Index") VALUES
  ('发票', 0),
  ('收据', 1),
  ('白条', 2),
  ('无凭证', 3);

INSERT INTO SEffectEvaluates (Description, "Index") VALUES
  ('非常好', 0),
  ('较好', 1),
  ('一般', 2),
  ('较差', 3),
  ('无效果', 4);

INSERT INTO SPloyTypes (Description, "Index") VALUES
  ('学术会议', 0),
  ('科室会', 1),
  ('产品推广会', 2),
  ('专家讲座', 3),
  ('病例讨论会', 4),
  ('义诊', 5),
  ('培训班', 6),
  ('赞助', 7),
  ('联谊活动', 8);

INSERT INTO SPayGrades (Description, "Index") VALUES
  ('一级', 0),
  ('二级', 1),
  ('三级', 2),
  ('四级', 3),
  ('五级', 4),
  ('六级', 5),
  ('七级', 6),
  ('八级', 7);

INSERT INTO SInsuranceGrades (Description, "Index") VALUES
  ('一档', 0),
  ('二档', 1),
  ('三档', 2),
  ('四档', 3),
  ('五档', 4);

INSERT INTO SMarriages (Description, "Index") VALUES
  ('未婚', 0),
  ('已婚', 1),
  ('离异', 2),
  ('丧偶', 3);

INSERT INTO Bargains (Description, "Index") VALUES
  ('固定期限', 0),
  ('无固定期限', 1),
  ('以完成任务为期限', 2),
  ('劳务派遣', 3),
  ('实习协议', 4);

INSERT INTO SHspDepartments (Description, Spell, "Index") VALUES
  ('内科', 'NK', 0),
  ('外科', 'WK', 1),
  ('心内科', 'XNK', 2),
  ('呼吸内科', 'HXNK', 3),
  ('消化内科', 'XHNK', 4),
  ('神经内科', 'SJNK', 5),
  ('内分泌科', 'NFMK', 6),
  ('肾内科', 'SNK', 7),
  ('血液科', 'XYK', 8),
  ('肿瘤科', 'ZLK', 9),
  ('感染科', 'GRK', 10),
  ('普外科', 'PWK', 11),
  ('骨科', 'GK', 12),
  ('泌尿外科', 'MNWK', 13),
  ('神经外科', 'SJWK', 14),
  ('胸外科', 'XWK', 15),
  ('妇产科', 'FCK', 16),
  ('儿科', 'EK', 17),
  ('眼科', 'YK', 18),
  ('耳鼻喉科', 'EBHK', 19),
  ('口腔科', 'KQK', 20),
  ('皮肤科', 'PFK', 21),
  ('中医科', 'ZYK', 22),
  ('急诊科', 'JZK', 23),
  ('重症医学科', 'ZZYXK', 24),
  ('麻醉科', 'MZK', 25),
  ('药剂科', 'YJK', 26),
  ('检验科', 'JYK', 27),
  ('放射科', 'FSK', 28);

INSERT INTO SLikes (Description, Spell, "Index", Deleted) VALUES
  ('读书', 'DS', 0, 0),
  ('唱歌', 'CG', 1, 0),
  ('旅游', 'LY', 2, 0),
  ('体育', 'TY', 3, 0),
  ('钓鱼', 'DY', 4, 0),
  ('摄影', 'SY', 5, 0),
  ('书法', 'SF', 6, 0),
  ('绘画', 'HH', 7, 0),
  ('下棋', 'XQ', 8, 0),
  ('打牌', 'DP', 9, 0),
  ('麻将', 'MJ', 10, 0),
  ('高尔夫', 'GEF', 11, 0),
  ('网球', 'WQ', 12, 0),
  ('游泳', 'YY', 13, 0),
  ('登山', 'DS', 14, 0),
  ('收藏', 'SC', 15, 0),
  ('品茶', 'PC', 16, 0),
  ('美食', 'MS', 17, 0),
  ('电影', 'DY', 18, 0),
  ('跑步', 'PB', 19, 0),
  ('健身', 'JS', 20, 0),
  ('养花', 'YH', 21, 0);

-- Read in table order (no "Index").
INSERT INTO SPloyRoles (Description) VALUES
  ('负责人'),
  ('主讲'),
  ('组织者'),
  ('参加者'),
  ('协助');

-- Expense categories: 1 visit expenses and 2 promotion expenses (the reports
-- list those by product), from 3 on the groups of other daily expenses, each
-- with its items below.
INSERT INTO SExpenseTypes (ExpenseTypeID, Description, "Index") VALUES
  (1, '活动费用', 0),
  (2, '推广费用', 1),
  (3, '交通费用', 2),
  (4, '通讯费用', 3),
  (5, '差旅费用', 4),
  (6, '业务招待费用', 5),
  (7, '办公费用', 6),
  (8, '其他费用', 7);

INSERT INTO SExpenses (Description, ExpenseTypeID, "Index") VALUES
  ('市内交通费', 3, 0),
  ('出租车费', 3, 1),
  ('汽油费', 3, 2),
  ('路桥停车费', 3, 3),
  ('车辆维修费', 3, 4),
  ('电话费', 4, 5),
  ('手机费', 4, 6),
  ('邮寄快递费', 4, 7),
  ('上网费', 4, 8),
  ('火车票', 5, 9),
  ('飞机票', 5, 10),
  ('长途汽车票', 5, 11),
  ('住宿费', 5, 12),
  ('出差补助', 5, 13),
  ('餐费', 6, 14),
  ('礼品费', 6, 15),
  ('娱乐费', 6, 16),
  ('办公用品', 7, 17),
  ('打印复印费', 7, 18),
  ('房租', 7, 19),
  ('水电费', 7, 20),
  ('物业费', 7, 21),
  ('培训费', 8, 22),
  ('会议费', 8, 23),
  ('资料费', 8, 24),
  ('杂费', 8, 25);

-- GUID-keyed dictionaries. Native places are read in table order, procreate
-- states in key order (their keys ascend in display order).
INSERT INTO SNativePlaces (NativePlaceID, Description) VALUES
  ('{00B1938C-DF6D-4427-9CE8-0E63E3CBDA13}', '北京'),
  ('{0F2D95C4-957C-4DDD-84AE-3238C2CDC34D}', '天津'),
  ('{190E0160-2693-47D5-B696-F2DFF7FF72FC}', '河北'),
  ('{24270A5F-A5F7-4C04-8040-7C2D35D27200}', '山西'),
  ('{2BB8E9F8-C060-45E1-8AF8-26E1BE8F4322}', '内蒙古'),
  ('{2E47103C-7D50-45AF-9258-5723EC16B283}', '辽宁'),
  ('{31350156-A3FC-475E-975E-133334E311F4}', '吉林'),
  ('{3443BDD4-DD2D-493E-85C0-344012A5952F}', '黑龙江'),
  ('{36AACF97-8B7D-4F26-8164-E46E709C67D9}', '上海'),
  ('{42D1762D-D8BB-4080-A4DC-7DC8DCDC5731}', '江苏'),
  ('{4B0C0479-9E86-47B0-A8C9-3FBB7BA08ADD}', '浙江'),
  ('{5217521D-998B-4D0A-9850-4261A6649E97}', '安徽'),
  ('{5773781C-43E1-4A67-BB9C-C9B26AB9C1CB}', '福建'),
  ('{5952A07D-8524-422C-8F46-D3890F7CD431}', '江西'),
  ('{667734DD-06DA-457E-B75B-51D7D3F177C8}', '山东'),
  ('{694E06E8-BD2B-4C2F-8395-BCE03D4923FB}', '河南'),
  ('{74A548DC-26DF-439E-906D-1D14C8850649}', '湖北'),
  ('{7F281AD4-2D9C-457F-8CF6-E7DA3520EA85}', '湖南'),
  ('{9EA9229A-C2B7-41AB-87A6-12E8C2AD4C70}', '广东'),
  ('{B23805BB-5F6D-48C3-A374-4889FB06BC42}', '广西'),
  ('{B4F1C407-A8EC-4A1F-883D-090F076EF62A}', '海南'),
  ('{BC3AAC67-393D-4D8D-80D5-69D3432007EE}', '重庆'),
  ('{C5614172-BE60-4BC4-8D98-82FC4FE26F52}', '四川'),
  ('{CDAC6DB2-DA78-4AE2-B6A2-40C07EA08ED1}', '贵州'),
  ('{CF119008-F0DC-4FCD-B774-82D4BB22E114}', '云南'),
  ('{D12350D4-9C30-431F-8421-0FAAAD0AB3FF}', '西藏'),
  ('{DB025623-DB4E-4E7C-8B0C-A38445F1AC8E}', '陕西'),
  ('{E68A0F32-A9A9-4097-B4EB-B2628142D122}', '甘肃'),
  ('{EEA40E95-B636-4175-9886-0868CA65FA9D}', '青海'),
  ('{F52B8018-8D5E-4423-A9CF-53AEA6D2A1E0}', '宁夏'),
  ('{F6724CED-2DA1-4F33-B655-863132792C53}', '新疆');

INSERT INTO SProcreates (ProcreateID, Description) VALUES
  ('{501BA9C9-7E72-4073-84A3-D515B478AC0F}', '未育'),
  ('{66483359-240F-4265-B505-3ED10C8D5A73}', '已育'),
  ('{D0BD285F-79F5-4E74-A199-EAC9A5C25F64}', '孕期'),
  ('{F017ACB4-1E23-4634-834A-8B25F2AF1F0B}', '哺乳期');
