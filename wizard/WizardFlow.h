#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace amb::wizard {

// The wizard's state for as long as its window lives: the step it is on,
// the kinds chosen and the movement requested, and the texts its pages and
// questions show. No widget: the window keeps its pages in step with it.
//
// Steps: 1 welcome, 2 target kind, 3 source kind with supplier and movement,
// 4 search, 5 summary; page P is step P + 1. Step 0 means the wizard ended
// itself after a composition and closes without asking.
class WizardFlow
{
public:
    static constexpr int kPages = 5;

    int step() const { return m_step; }
    void goTo(int page) { m_step = page + 1; }
    void end() { m_step = 0; }
    // Past the welcome page a close asks first.
    bool asksBeforeClosing() const { return m_step > 1; }

    // True exactly once: the first activation of the window.
    bool takeFirstActivation();

    int targetKind = 0;
    int sourceKind = 0;
    QString gridLayout;
    bool movementRequested = false;
    QString causalType;

    // The composition asked for a movement and stored its document: the
    // request is used up; a further one needs page two passed again.
    void movementUsed() { movementRequested = false; }

    // Fixed texts.
    static QString welcomeText();
    // The captions of the summary's seven labels.
    static QStringList summary(const QString &sourceText, const QDate &dataReg, const QString &numero,
                               const QString &targetText);
    // The question after a composition; `notice` the lines the user must
    // still see to in the new document and `uncreditedVat` the VAT codes a
    // credit note does not credit as its invoice charged them, each under
    // its heading above the question.
    static QString finalMessage(const QString &targetText, const QString &resultText,
                                const QStringList &notice = {}, const QStringList &uncreditedVat = {});
    static const QString kNoticeHeading;
    static const QString kUncreditedVatHeading;

    static const QString kComposeQuestion;
    static const QString kFinalTitle;
    static const QString kExitQuestion;
    static const QString kExitTitle;
    static const QString kNoDocuments;

private:
    int m_step = 1;
    bool m_activated = false;
};

} // namespace amb::wizard
