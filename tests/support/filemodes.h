#pragma once

// While it lives, this process is held to file and folder modes like any
// user, also when the tests run as root (which may otherwise write to a
// read-only file): the capabilities that override them are dropped from the
// effective set and given back at the end.
class FileModesApply
{
public:
    FileModesApply();
    ~FileModesApply();
    FileModesApply(const FileModesApply &) = delete;
    FileModesApply &operator=(const FileModesApply &) = delete;

private:
    unsigned m_saved = 0;
    bool m_changed = false;
};
