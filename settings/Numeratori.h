#pragma once

#include "RecordForm.h"

class QLabel;
class QLineEdit;

namespace amb::settings {

// The numbering registry of the current fiscal year: one register at a
// time, its last number corrected in place. A year without registers has
// nothing to show: the window says so and closes when it first shows.
class Numeratori : public RecordForm
{
    Q_OBJECT

public:
    explicit Numeratori(IBase *base, QWidget *parent = nullptr);

    // Shows or hides the causal of the current register, by its type.
    void showCausalFields();
    // The causal's description beside its code.
    void showCausalDescription();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void closeWhenEmpty();

    QLineEdit *m_causal = nullptr;
    QLineEdit *m_causalDescription = nullptr;
    QLabel *m_causalLabel = nullptr;
    bool m_activated = false;
};

} // namespace amb::settings
