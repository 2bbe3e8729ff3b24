#pragma once

#include <functional>

class QDialog;
class QPushButton;

// The buttons of a window that writes on "确定": OK runs `save` and closes
// with OK; an error keeps the window open with the input and is shown.
// Cancel closes with Cancel (the window's done() discards what is pending).
void connectSaveButtons(QDialog *dialog, QPushButton *ok, QPushButton *cancel, std::function<void()> save);
