#pragma once

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QWidget>

class QMenu;

// Result codes of modal windows. Accepted (OK) is QDialog::Accepted; a window
// that answers Yes closes with done(ModalResult::Yes).
namespace ModalResult {
constexpr int Cancel = QDialog::Rejected;
constexpr int Ok = QDialog::Accepted;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace ModalResult

// The two hooks every window of the system has. The main window and the list
// windows keep the status bar and the menus current through them.
class CustomSaleFormHooks
{
public:
    virtual ~CustomSaleFormHooks() = default;

    // Run each time the window is shown.
    virtual void UpdateOnShow() {}
    // Run each time the window is activated (for an MDI child: becomes the active child).
    virtual void UpdateStatusBar() {}
    // The menus an MDI child merges into the main window's menu bar while it is
    // active, each with its group number in the property "mergeGroup": a menu
    // replaces the main menu of the same group and stands before those of higher groups.
    virtual QList<QMenu *> mergedMenus() const { return {}; }

protected:
    // Gives the window the system's user-interface font, replacing whatever
    // font it was designed with; child controls inherit it.
    static void applySystemFont(QWidget *window);
    // Centres a top-level window on its screen, unless it was placed explicitly.
    static void centreOnScreen(QWidget *window);
};

// The base of every window: TCustomSaleFormOf<QDialog> for modal and list
// windows (TCustomSaleForm), TCustomSaleFormOf<QMainWindow> for the main window.
// Derived classes carry Q_OBJECT; this template has no meta-object of its own.
template <class Widget>
class TCustomSaleFormOf : public Widget, public CustomSaleFormHooks
{
public:
    explicit TCustomSaleFormOf(QWidget *parent = nullptr)
        : Widget(parent)
    {
        applySystemFont(this);
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Again once the derived window has built its controls, so that a
            // font set by its design does not survive.
            applySystemFont(this);
            break;
        case QEvent::Show:
            if (!m_placed) {
                m_placed = true;
                if (this->isWindow())
                    centreOnScreen(this);
            }
            UpdateOnShow();
            break;
        case QEvent::WindowActivate:
            UpdateStatusBar();
            break;
        default:
            break;
        }
        return Widget::event(event);
    }

private:
    bool m_placed = false;
};

using TCustomSaleForm = TCustomSaleFormOf<QDialog>;
