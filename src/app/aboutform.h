#pragma once

#include "customsaleform.h"

// "关于 Zavora": the version, the machine's physical memory and its load, and a
// link to the maker's home page.
class TAboutForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // Total physical memory in kilobytes and the percentage in use, from the system.
    struct MemoryStatus
    {
        qint64 totalKilobytes = 0;
        int loadPercent = 0;
    };
    static MemoryStatus memoryStatus();
};

// "定制软件": custom development offered by the maker.
class TZvrProductCustomizeForm : public TCustomSaleForm
{
    Q_OBJECT

public:
    explicit TZvrProductCustomizeForm(QWidget *parent = nullptr);
};

// The maker's addresses, kept in the per-user settings ("Links") with these defaults.
QString homePageAddress();
QString feedbackAddress();

// Open the maker's home page in the browser, or a new mail to the maker with
// `subject`. When the desktop has no program for it (or it cannot be
// started), the address is shown in a message box, where it can be copied.
void OpenHomePage(QWidget *parent);
void WriteMailToMaker(QWidget *parent, const QString &subject);
