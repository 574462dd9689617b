// CTypingDlg: "Typing" (TCP-IP > Typing...), who may type into the device: every client, the
// listed addresses only, or no client. It returns the policy as a plain value; an entry of the
// list that is not an address or a range is refused with its text, and the dialog stays open.
#pragma once

#include "server/typing/typingpolicy.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

class CTypingDlg : public QDialog {
public:
    explicit CTypingDlg(const TypingPolicy& policy, QWidget* parent = nullptr);

    // What was chosen; valid once the dialog was accepted.
    const TypingPolicy& policy() const { return m_policy; }

    QRadioButton* modeButton(TypingMode mode) const { return m_modes[static_cast<int>(mode)]; }
    QLineEdit* allowedEdit() const { return m_allowed; }

    void accept() override;

private:
    TypingPolicy m_policy;
    QRadioButton* m_modes[3] {};
    QLineEdit* m_allowed = nullptr;
};
