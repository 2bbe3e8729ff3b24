#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class SampleRandom;

// Words a sample book is made of: Chinese names, places, schools, journals,
// medicines. Everything here is made up or generic; the lists are read-only
// and fixed, so that a seed always picks the same words.
namespace SampleVocabulary {

struct City
{
    QString name; // "杭州"
    QString province; // as in the area dictionary: "浙江"
    QString provinceFull; // "浙江省", "北京市", "广西壮族自治区"
    QString areaCode; // telephone area code with its leading zero: "0571"
    QString postcode; // the city's main postal code: "310000"
};

struct Product
{
    QString name; // generic name with its form, at most 20 characters
    QString unit;
    QString type; // dosage form
    QString dosage;
    QString pack;
    int price; // yuan per unit
};

const std::vector<City> &cities();
const std::vector<Product> &products();
const QStringList &competitorProducts();
const QStringList &roads();
const QStringList &residences();
const QStringList &medicalSchools();
const QStringList &universities();
const QStringList &journals();
const QStringList &specialties(); // for learned societies: "心血管病学"
const QStringList &researchTopics();
const QStringList &spouseEmployers(); // after a city name
const QStringList &visitRemarks();
const QStringList &visitPlaces();
const QStringList &trainingCourses();
const QStringList &chineseNumbers(); // "一" .. "十二"

// A person's name: a common surname and one or two given characters.
QString personName(SampleRandom &random, bool male);
QString surname(SampleRandom &random);
// A maker's name for competing products ("华康制药").
QString makerName(SampleRandom &random);
// A brand word for a distributor ("恒信").
QString brandWord(SampleRandom &random);

// Telephone numbers in the forms people write them.
QString landline(SampleRandom &random, const City &city);
QString mobile(SampleRandom &random);
QString postcode(SampleRandom &random, const City &city);
QString streetAddress(SampleRandom &random, const City &city);
QString homeAddress(SampleRandom &random, const City &city);

} // namespace SampleVocabulary
