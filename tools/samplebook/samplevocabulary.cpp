/*
 * Holds fixed word lists and the small generators that turn SampleRandom draws into names,
 * telephone numbers, postcodes and addresses. Each list is a function-local static, built on first
 * use and returned by reference, so all callers share one read-only copy. The generators draw from
 * the caller's SampleRandom in a fixed order. Adding, removing or reordering a draw, or changing a
 * list's contents or order, shifts every later draw and so changes the book a given seed makes.
 */
#include "samplevocabulary.h"

#include "samplerandom.h"

using namespace Qt::StringLiterals;

namespace SampleVocabulary {

namespace {

// Entries are separated by spaces, so no entry can contain one. SkipEmptyParts drops the empty
// parts that doubled or trailing spaces would make, and multi-character entries such as 欧阳 stay
// whole.
QStringList split(const QString &words)
{
    return words.split(u' ', Qt::SkipEmptyParts);
}

// Surnames by rough frequency: the first ten are drawn most often.
const QStringList &surnames()
{
    // The literal pieces are joined before splitting. Each piece must therefore end with a space,
    // or the next begin with one, or two words would fuse into one entry.
    static const QStringList list = split(u"王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 "
                                          u"林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
                                          u"彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 "
                                          u"任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 "
                                          u"石 廖 贾 夏 韦 方 白 邹 孟 熊 秦 邱 江 尹 薛 段 雷 侯 "
                                          u"龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 "
                                          u"严 武 戴 莫 孔 向 汤 欧阳 司马 诸葛"_s);
    return list;
}

const QStringList &maleCharacters()
{
    // Given-name characters for men; personName draws one or two of these.
    static const QStringList list = split(
        u"伟 强 磊 军 勇 杰 涛 斌 超 明 刚 平 辉 鹏 华 飞 鑫 波 宇 浩 凯 健 俊 帆 旭 宁 龙 林 峰 "
        u"建 "
        u"国 文 志 海 东 晨 阳 博 立 新 兵 亮 成 江 春 振 永 庆 德 胜 忠 良 光 荣 毅 松 天 子 睿 哲"_s);
    return list;
}

const QStringList &femaleCharacters()
{
    // 华, 宁, 文 and 春 appear in both this list and the male one, so these characters alone do not
    // show which list a name came from.
    static const QStringList list
        = split(u"芳 娜 敏 静 丽 艳 娟 霞 燕 玲 婷 雪 慧 莉 萍 红 琳 颖 倩 洁 佳 梅 琴 丹 蕾 晶 欣 "
                u"怡 璐 月 "
                u"兰 凤 云 秀 英 华 嘉 悦 思 雨 琪 晓 薇 媛 珊 爽 宁 文 春"_s);
    return list;
}

// Builds a City from UTF-16 literals in field order: name, province, full province name, area
// code, postcode.
City city(const char16_t *name, const char16_t *province, const char16_t *full,
          const char16_t *areaCode, const char16_t *postcode)
{
    // fromUtf16 without a length reads each u"" literal up to its terminating null.
    return { QString::fromUtf16(name), QString::fromUtf16(province), QString::fromUtf16(full),
             QString::fromUtf16(areaCode), QString::fromUtf16(postcode) };
}

} // namespace

const std::vector<City> &cities()
{
    // 海口 and 三亚 share 0898, and 贵阳 and 遵义 share 0851, so their landlines start alike, though their
    // postcodes differ.
    static const std::vector<City> list = {
        city(u"北京", u"北京", u"北京市", u"010", u"100000"),
        city(u"天津", u"天津", u"天津市", u"022", u"300000"),
        city(u"石家庄", u"河北", u"河北省", u"0311", u"050000"),
        city(u"唐山", u"河北", u"河北省", u"0315", u"063000"),
        city(u"保定", u"河北", u"河北省", u"0312", u"071000"),
        city(u"太原", u"山西", u"山西省", u"0351", u"030000"),
        city(u"大同", u"山西", u"山西省", u"0352", u"037000"),
        city(u"呼和浩特", u"内蒙古", u"内蒙古自治区", u"0471", u"010000"),
        city(u"包头", u"内蒙古", u"内蒙古自治区", u"0472", u"014000"),
        city(u"沈阳", u"辽宁", u"辽宁省", u"024", u"110000"),
        city(u"大连", u"辽宁", u"辽宁省", u"0411", u"116000"),
        city(u"鞍山", u"辽宁", u"辽宁省", u"0412", u"114000"),
        city(u"长春", u"吉林", u"吉林省", u"0431", u"130000"),
        city(u"吉林", u"吉林", u"吉林省", u"0432", u"132000"),
        city(u"哈尔滨", u"黑龙江", u"黑龙江省", u"0451", u"150000"),
        city(u"齐齐哈尔", u"黑龙江", u"黑龙江省", u"0452", u"161000"),
        city(u"大庆", u"黑龙江", u"黑龙江省", u"0459", u"163000"),
        city(u"上海", u"上海", u"上海市", u"021", u"200000"),
        city(u"南京", u"江苏", u"江苏省", u"025", u"210000"),
        city(u"苏州", u"江苏", u"江苏省", u"0512", u"215000"),
        city(u"无锡", u"江苏", u"江苏省", u"0510", u"214000"),
        city(u"常州", u"江苏", u"江苏省", u"0519", u"213000"),
        city(u"徐州", u"江苏", u"江苏省", u"0516", u"221000"),
        city(u"南通", u"江苏", u"江苏省", u"0513", u"226000"),
        city(u"杭州", u"浙江", u"浙江省", u"0571", u"310000"),
        city(u"宁波", u"浙江", u"浙江省", u"0574", u"315000"),
        city(u"温州", u"浙江", u"浙江省", u"0577", u"325000"),
        city(u"绍兴", u"浙江", u"浙江省", u"0575", u"312000"),
        city(u"嘉兴", u"浙江", u"浙江省", u"0573", u"314000"),
        city(u"金华", u"浙江", u"浙江省", u"0579", u"321000"),
        city(u"合肥", u"安徽", u"安徽省", u"0551", u"230000"),
        city(u"芜湖", u"安徽", u"安徽省", u"0553", u"241000"),
        city(u"安庆", u"安徽", u"安徽省", u"0556", u"246000"),
        city(u"福州", u"福建", u"福建省", u"0591", u"350000"),
        city(u"厦门", u"福建", u"福建省", u"0592", u"361000"),
        city(u"泉州", u"福建", u"福建省", u"0595", u"362000"),
        city(u"南昌", u"江西", u"江西省", u"0791", u"330000"),
        city(u"赣州", u"江西", u"江西省", u"0797", u"341000"),
        city(u"九江", u"江西", u"江西省", u"0792", u"332000"),
        city(u"济南", u"山东", u"山东省", u"0531", u"250000"),
        city(u"青岛", u"山东", u"山东省", u"0532", u"266000"),
        city(u"烟台", u"山东", u"山东省", u"0535", u"264000"),
        city(u"潍坊", u"山东", u"山东省", u"0536", u"261000"),
        city(u"临沂", u"山东", u"山东省", u"0539", u"276000"),
        city(u"郑州", u"河南", u"河南省", u"0371", u"450000"),
        city(u"洛阳", u"河南", u"河南省", u"0379", u"471000"),
        city(u"南阳", u"河南", u"河南省", u"0377", u"473000"),
        city(u"武汉", u"湖北", u"湖北省", u"027", u"430000"),
        city(u"宜昌", u"湖北", u"湖北省", u"0717", u"443000"),
        city(u"襄阳", u"湖北", u"湖北省", u"0710", u"441000"),
        city(u"长沙", u"湖南", u"湖南省", u"0731", u"410000"),
        city(u"衡阳", u"湖南", u"湖南省", u"0734", u"421000"),
        city(u"岳阳", u"湖南", u"湖南省", u"0730", u"414000"),
        city(u"广州", u"广东", u"广东省", u"020", u"510000"),
        city(u"深圳", u"广东", u"广东省", u"0755", u"518000"),
        city(u"佛山", u"广东", u"广东省", u"0757", u"528000"),
        city(u"东莞", u"广东", u"广东省", u"0769", u"523000"),
        city(u"汕头", u"广东", u"广东省", u"0754", u"515000"),
        city(u"南宁", u"广西", u"广西壮族自治区", u"0771", u"530000"),
        city(u"柳州", u"广西", u"广西壮族自治区", u"0772", u"545000"),
        city(u"桂林", u"广西", u"广西壮族自治区", u"0773", u"541000"),
        city(u"海口", u"海南", u"海南省", u"0898", u"570000"),
        city(u"三亚", u"海南", u"海南省", u"0898", u"572000"),
        city(u"重庆", u"重庆", u"重庆市", u"023", u"400000"),
        city(u"成都", u"四川", u"四川省", u"028", u"610000"),
        city(u"绵阳", u"四川", u"四川省", u"0816", u"621000"),
        city(u"南充", u"四川", u"四川省", u"0817", u"637000"),
        city(u"贵阳", u"贵州", u"贵州省", u"0851", u"550000"),
        city(u"遵义", u"贵州", u"贵州省", u"0851", u"563000"),
        city(u"昆明", u"云南", u"云南省", u"0871", u"650000"),
        city(u"曲靖", u"云南", u"云南省", u"0874", u"655000"),
        city(u"大理", u"云南", u"云南省", u"0872", u"671000"),
        city(u"拉萨", u"西藏", u"西藏自治区", u"0891", u"850000"),
        city(u"西安", u"陕西", u"陕西省", u"029", u"710000"),
        city(u"宝鸡", u"陕西", u"陕西省", u"0917", u"721000"),
        city(u"兰州", u"甘肃", u"甘肃省", u"0931", u"730000"),
        city(u"天水", u"甘肃", u"甘肃省", u"0938", u"741000"),
        city(u"西宁", u"青海", u"青海省", u"0971", u"810000"),
        city(u"银川", u"宁夏", u"宁夏回族自治区", u"0951", u"750000"),
        city(u"乌鲁木齐", u"新疆", u"新疆维吾尔自治区", u"0991", u"830000"),
        city(u"喀什", u"新疆", u"新疆维吾尔自治区", u"0998", u"844000"),
    };
    return list;
}

const std::vector<Product> &products()
{
    // Fields in Product order: name, unit, dosage form, dosage, pack, and a whole-yuan price per
    // unit, here ranging from 12 to 286.
    static const std::vector<Product> list = {
        { u"头孢呋辛酯片"_s, u"盒"_s, u"片剂"_s, u"0.25g"_s, u"12片/盒"_s, 28 },
        { u"阿奇霉素分散片"_s, u"盒"_s, u"片剂"_s, u"0.25g"_s, u"6片/盒"_s, 19 },
        { u"注射用头孢曲松钠"_s, u"支"_s, u"注射剂"_s, u"1.0g"_s, u"10支/盒"_s, 12 },
        { u"左氧氟沙星注射液"_s, u"瓶"_s, u"注射剂"_s, u"100ml:0.5g"_s, u"1瓶/盒"_s, 24 },
        { u"苯磺酸氨氯地平片"_s, u"盒"_s, u"片剂"_s, u"5mg"_s, u"28片/盒"_s, 36 },
        { u"瑞舒伐他汀钙片"_s, u"盒"_s, u"片剂"_s, u"10mg"_s, u"7片/盒"_s, 42 },
        { u"阿托伐他汀钙片"_s, u"盒"_s, u"片剂"_s, u"20mg"_s, u"7片/盒"_s, 48 },
        { u"奥美拉唑肠溶胶囊"_s, u"盒"_s, u"胶囊剂"_s, u"20mg"_s, u"14粒/盒"_s, 26 },
        { u"注射用泮托拉唑钠"_s, u"支"_s, u"注射剂"_s, u"40mg"_s, u"1支/盒"_s, 38 },
        { u"盐酸二甲双胍缓释片"_s, u"盒"_s, u"片剂"_s, u"0.5g"_s, u"30片/盒"_s, 22 },
        { u"格列美脲片"_s, u"盒"_s, u"片剂"_s, u"2mg"_s, u"15片/盒"_s, 31 },
        { u"阿卡波糖片"_s, u"盒"_s, u"片剂"_s, u"50mg"_s, u"30片/盒"_s, 45 },
        { u"缬沙坦胶囊"_s, u"盒"_s, u"胶囊剂"_s, u"80mg"_s, u"14粒/盒"_s, 33 },
        { u"硝苯地平控释片"_s, u"盒"_s, u"片剂"_s, u"30mg"_s, u"7片/盒"_s, 35 },
        { u"氯吡格雷片"_s, u"盒"_s, u"片剂"_s, u"75mg"_s, u"7片/盒"_s, 58 },
        { u"丹参滴丸"_s, u"瓶"_s, u"滴丸剂"_s, u"27mg"_s, u"180丸/瓶"_s, 29 },
        { u"银杏叶提取物注射液"_s, u"支"_s, u"注射剂"_s, u"5ml"_s, u"10支/盒"_s, 16 },
        { u"小儿氨酚黄那敏颗粒"_s, u"盒"_s, u"颗粒剂"_s, u"6g"_s, u"10袋/盒"_s, 15 },
        { u"布洛芬混悬液"_s, u"瓶"_s, u"口服液"_s, u"100ml:2g"_s, u"1瓶/盒"_s, 18 },
        { u"蒙脱石散"_s, u"盒"_s, u"散剂"_s, u"3g"_s, u"10袋/盒"_s, 14 },
        { u"孟鲁司特钠咀嚼片"_s, u"盒"_s, u"片剂"_s, u"4mg"_s, u"5片/盒"_s, 39 },
        { u"沙美特罗替卡松粉"_s, u"支"_s, u"吸入剂"_s, u"50/250μg"_s, u"60吸/支"_s, 198 },
        { u"注射用奥沙利铂"_s, u"支"_s, u"注射剂"_s, u"50mg"_s, u"1支/盒"_s, 286 },
        { u"卡培他滨片"_s, u"盒"_s, u"片剂"_s, u"0.5g"_s, u"12片/盒"_s, 168 },
        { u"来曲唑片"_s, u"盒"_s, u"片剂"_s, u"2.5mg"_s, u"10片/盒"_s, 126 },
        { u"依诺肝素钠注射液"_s, u"支"_s, u"注射剂"_s, u"0.4ml"_s, u"2支/盒"_s, 65 },
        { u"甲钴胺片"_s, u"盒"_s, u"片剂"_s, u"0.5mg"_s, u"20片/盒"_s, 27 },
        { u"塞来昔布胶囊"_s, u"盒"_s, u"胶囊剂"_s, u"0.2g"_s, u"6粒/盒"_s, 37 },
        { u"氨溴索口服溶液"_s, u"瓶"_s, u"口服液"_s, u"100ml"_s, u"1瓶/盒"_s, 21 },
        { u"复方甘草酸苷片"_s, u"盒"_s, u"片剂"_s, u"25mg"_s, u"40片/盒"_s, 52 },
        { u"双歧杆菌三联活菌"_s, u"盒"_s, u"胶囊剂"_s, u"210mg"_s, u"24粒/盒"_s, 32 },
        { u"注射用七叶皂苷钠"_s, u"支"_s, u"注射剂"_s, u"10mg"_s, u"5支/盒"_s, 44 },
        { u"疏血通注射液"_s, u"支"_s, u"注射剂"_s, u"2ml"_s, u"5支/盒"_s, 36 },
        { u"复方丹参片"_s, u"瓶"_s, u"片剂"_s, u"0.32g"_s, u"60片/瓶"_s, 12 },
        { u"清开灵颗粒"_s, u"盒"_s, u"颗粒剂"_s, u"3g"_s, u"10袋/盒"_s, 17 },
        { u"藿香正气口服液"_s, u"盒"_s, u"口服液"_s, u"10ml"_s, u"10支/盒"_s, 13 },
    };
    return list;
}

const QStringList &competitorProducts()
{
    // Names only, unlike products(), with no unit, form or price.
    static const QStringList list = split(
        u"阿莫西林胶囊 头孢克肟片 头孢地尼胶囊 克拉霉素片 莫西沙星片 厄贝沙坦片 替米沙坦片 "
        u"辛伐他汀片 普伐他汀钠片 兰索拉唑胶囊 雷贝拉唑钠肠溶片 艾司奥美拉唑镁肠溶片 "
        u"格列齐特缓释片 "
        u"瑞格列奈片 西格列汀片 吲达帕胺片 美托洛尔缓释片 比索洛尔片 阿司匹林肠溶片 替格瑞洛片 "
        u"复方丹参滴丸 血塞通注射液 注射用头孢哌酮舒巴坦 注射用美罗培南 注射用紫杉醇 吉非替尼片 "
        u"布地奈德混悬液 氨氯地平阿托伐他汀 小儿豉翘清热颗粒 蓝芩口服液"_s);
    return list;
}

const QStringList &roads()
{
    // Shared by streetAddress and the lane form of homeAddress.
    static const QStringList list = split(
        u"解放路 人民路 中山路 建设路 新华路 和平路 文化路 长江路 延安路 学院路 健康路 东风路 "
        u"胜利路 青年路 北京路 光明路 友谊路 迎宾大道 滨江路 体育路 环城北路 环城东路 朝阳路 "
        u"红旗路 "
        u"幸福路 文昌路 花园路 公园路 府前路 复兴路 工人路 五一路"_s);
    return list;
}

const QStringList &residences()
{
    // Compound names for the building form of homeAddress.
    static const QStringList list = split(
        u"阳光花园 锦绣华庭 翠苑 金色家园 绿城小区 怡景苑 香樟苑 丽水佳园 世纪花城 和平里 东方名苑 "
        u"春江花月 湖滨花园 碧水湾 书香苑 桂花园 紫金小区 明珠花苑 新村 景华苑"_s);
    return list;
}

const QStringList &medicalSchools()
{
    // 中国药科大学, 沈阳药科大学, 南京中医药大学 and 浙江中医药大学 appear both here and in universities().
    static const QStringList list = split(
        u"北京大学医学部 复旦大学上海医学院 浙江大学医学院 中山大学中山医学院 "
        u"四川大学华西临床医学院 "
        u"华中科技大学同济医学院 中南大学湘雅医学院 首都医科大学 南京医科大学 中国医科大学 "
        u"温州医科大学 天津医科大学 重庆医科大学 哈尔滨医科大学 山东大学齐鲁医学院 "
        u"吉林大学白求恩医学部 西安交通大学医学部 苏州大学医学部 安徽医科大学 福建医科大学 "
        u"广州中医药大学 上海中医药大学 浙江中医药大学 南京中医药大学 中国药科大学 沈阳药科大学"_s);
    return list;
}

const QStringList &universities()
{
    static const QStringList list = split(
        u"浙江大学 复旦大学 南京大学 武汉大学 中山大学 四川大学 山东大学 厦门大学 中国药科大学 "
        u"沈阳药科大学 华东理工大学 郑州大学 湖南大学 西南大学 江南大学 南京中医药大学 "
        u"浙江中医药大学 广东药科大学 杭州师范大学 省卫生学校 市卫生学校 医药职业技术学院"_s);
    return list;
}

const QStringList &journals()
{
    static const QStringList list = split(
        u"中华医学杂志 中华内科杂志 中华外科杂志 中华儿科杂志 中华心血管病杂志 中华神经科杂志 "
        u"中华消化杂志 中华肿瘤杂志 中华糖尿病杂志 中华结核和呼吸杂志 中华妇产科杂志 "
        u"中华肾脏病杂志 "
        u"中国实用内科杂志 中国全科医学 中国医院药学杂志 中国药房 中国新药杂志 医药导报 "
        u"中国循证医学杂志 中华急诊医学杂志"_s);
    return list;
}

const QStringList &specialties()
{
    static const QStringList list
        = split(u"心血管病学 呼吸病学 消化病学 神经病学 内分泌学 肿瘤学 感染病学 肾脏病学 血液学 "
                u"风湿病学 外科学 骨科学 泌尿外科学 妇产科学 儿科学 临床药学 急诊医学 老年医学"_s);
    return list;
}

const QStringList &researchTopics()
{
    static const QStringList list = split(
        u"高血压的综合防治 冠心病介入治疗 心力衰竭的药物治疗 慢性阻塞性肺病 哮喘的规范化治疗 "
        u"幽门螺杆菌根除治疗 消化道出血 脑卒中二级预防 帕金森病 2型糖尿病胰岛素治疗 甲状腺疾病 "
        u"肺癌靶向治疗 乳腺癌综合治疗 结直肠癌化疗 抗菌药物合理应用 重症感染 慢性肾病 "
        u"白血病 类风湿关节炎 骨质疏松 小儿呼吸道感染 围产期保健 临床药物监测 急性中毒救治"_s);
    return list;
}

const QStringList &spouseEmployers()
{
    static const QStringList list
        = split(u"第二中学 实验小学 税务局 人民银行 工商银行分行 供电局 自来水公司 电视台 教育局 "
                u"人民医院 中医院 疾病预防控制中心 财政局 邮政局 移动通信公司 第一中学 师范学院 "
                u"建筑设计院 公安局 日报社"_s);
    return list;
}

const QStringList &visitRemarks()
{
    static const QStringList list
        = split(u"介绍新剂型 送产品资料 预约科室会 了解用药情况 回访用药反馈 讨论病例 递送样品 "
                u"介绍临床研究结果 邀请参加学术会议 了解竞品使用 协商进药事宜 节日问候"_s);
    return list;
}

const QStringList &visitPlaces()
{
    static const QStringList list
        = split(u"科室办公室 门诊诊室 医生办公室 住院部护士站 药剂科 院长办公室 示教室 医院食堂"_s);
    return list;
}

const QStringList &trainingCourses()
{
    static const QStringList list = split(
        u"新员工入职培训 产品知识培训 销售技巧培训 学术推广培训 医学知识培训 合规培训 "
        u"大客户管理培训 商务礼仪培训 团队管理培训 财务制度培训 招投标知识培训 市场分析培训"_s);
    return list;
}

const QStringList &chineseNumbers()
{
    // Twelve entries, so index n - 1 gives the numeral for n from 1 to 12.
    static const QStringList list = split(u"一 二 三 四 五 六 七 八 九 十 十一 十二"_s);
    return list;
}

QString surname(SampleRandom &random)
{
    // Two draws decide a surname: a coin flip, then an index.
    const QStringList &list = surnames();
    // Half of all people carry one of the ten commonest surnames.
    if (random.percent(50))
        return list[random.uniform(0, 9)];
    // This branch draws over the whole list, the first ten included. Each of those ten therefore
    // comes out with probability 0.05 + 0.5/N for a list of N entries.
    return list[random.uniform(0, list.size() - 1)];
}

QString personName(SampleRandom &random, bool male)
{
    // male selects only the character list; the surname is drawn the same way for both.
    const QStringList &characters = male ? maleCharacters() : femaleCharacters();
    // The given characters are independent picks, so a repeated character such as 王伟伟 can occur.
    QString name = surname(random) + random.pick(characters);
    // 65% of names get a second given character. Names are thus two to four characters long,
    // counting two-character surnames such as 司马.
    if (random.percent(65))
        name += random.pick(characters);
    return name;
}

QString makerName(SampleRandom &random)
{
    // Three independent picks from separate lists, 20 × 10 × 4 = 800 possible names. A character
    // can appear twice, as in 康康制药, since 康 is in both lists.
    static const QStringList first
        = split(u"华 康 瑞 天 信 和 恒 永 安 普 君 泰 诚 宏 德 嘉 元 远 海 明"_s);
    static const QStringList second = split(u"康 瑞 泰 元 达 信 安 生 林 源"_s);
    static const QStringList suffix = split(u"制药 药业 医药 生物制药"_s);
    return random.pick(first) + random.pick(second) + random.pick(suffix);
}

QString brandWord(SampleRandom &random)
{
    // Only sixteen words, so repeats are likely once more than a handful are drawn.
    static const QStringList words = split(
        u"恒信 瑞丰 济民 同德 安泰 惠民 天成 国泰 康达 众安 百济 长宁 福源 万康 立信 嘉禾"_s);
    return random.pick(words);
}

QString landline(SampleRandom &random, const City &city)
{
    // Area code, a hyphen, then an eight-digit local number: a first digit from 2 to 8 and seven
    // zero-padded digits. For example, 0571 with 3 and 4521 gives 0571-30004521.
    return city.areaCode + u'-' + QString::number(random.uniform(2, 8))
        + QString::number(random.uniform(0, 9999999)).rightJustified(7, u'0');
}

QString mobile(SampleRandom &random)
{
    // A three-digit prefix and eight zero-padded digits make eleven digits; 138 and 52 give
    // 13800000052.
    static const QStringList prefixes
        = split(u"130 131 133 135 136 137 138 139 150 151 152 155 158 159 177 180 186 187 189"_s);
    return random.pick(prefixes)
        + QString::number(random.uniform(0, 99999999)).rightJustified(8, u'0');
}

QString postcode(SampleRandom &random, const City &city)
{
    // Keeps the first four digits of the city's code and replaces the last two with 00..99; 310000
    // with 7 gives 310007.
    return city.postcode.left(4) + QString::number(random.uniform(0, 99)).rightJustified(2, u'0');
}

QString streetAddress(SampleRandom &random, const City &city)
{
    // City name plus 市, then a road and a number from 1 to 399; for 北京 this reads 北京市.
    return city.name + u"市"_s + random.pick(roads()) + QString::number(random.uniform(1, 399))
        + u"号"_s;
}

QString homeAddress(SampleRandom &random, const City &city)
{
    // A coin flip chooses the compound form (building 幢, unit 单元, room) or the lane form. Both
    // make the room as floor × 100 + door 1..4; floor 12 and door 3 give 1203室. Floors go up to 18
    // in compounds and 7 in lanes.
    if (random.percent(50))
        return city.name + u"市"_s + random.pick(residences())
            + QString::number(random.uniform(1, 30)) + u"幢"_s
            + QString::number(random.uniform(1, 6)) + u"单元"_s
            + QString::number(random.uniform(1, 18) * 100 + random.uniform(1, 4)) + u"室"_s;
    // Lane form: road, lane 1..299 弄, house 1..60 号, then the room.
    return city.name + u"市"_s + random.pick(roads()) + QString::number(random.uniform(1, 299))
        + u"弄"_s + QString::number(random.uniform(1, 60)) + u"号"_s
        + QString::number(random.uniform(1, 7) * 100 + random.uniform(1, 4)) + u"室"_s;
}

} // namespace SampleVocabulary
