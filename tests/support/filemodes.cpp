/*
 * Keeps the process to file modes for an object's lifetime: the constructor clears the
 * permission-overriding capabilities from the effective set with capset and saves the old word,
 * and the destructor writes it back only when that change succeeded.
 */
#include "filemodes.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool readCaps(__user_cap_header_struct *header, __user_cap_data_struct *data)
{
    *header = { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(SYS_capget, header, data) == 0;
}

} // namespace

FileModesApply::FileModesApply()
{
    __user_cap_header_struct header;
    // Version 3 takes two data words; all three bits lie below 32, so only data[0] is read or
    // changed.
    __user_cap_data_struct data[2] = {};
    if (!readCaps(&header, data) || !(data[0].effective & overrides))
        return;
    m_saved = data[0].effective;
    data[0].effective &= ~overrides;
    m_changed = syscall(SYS_capset, &header, data) == 0;
}

FileModesApply::~FileModesApply()
{
    if (!m_changed)
        return;
    __user_cap_header_struct header;
    __user_cap_data_struct data[2] = {};
    if (!readCaps(&header, data))
        return;
    data[0].effective = m_saved;
    syscall(SYS_capset, &header, data);
}
