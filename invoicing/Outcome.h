#pragma once

#include "Dialogs.h"

#include <QString>

namespace amb::invoicing {

// What a use case of the document editor ends with, for the window to show:
// nothing more to say, a message box, or a message on a page's error line
// with the page brought forward and a field given the focus.
struct Outcome
{
    bool done = true;      // the use case did what it was asked
    QString message;       // "" = nothing to show
    ui::Icon icon = ui::Icon::Information;
    QString errorLine;     // "" = a message box; else the page's error line
    int page = -1;         // the page to bring forward, -1 = stay
    QString field;         // the field to focus, "" = none

    static Outcome ok() { return {}; }
    // A use case that stopped without a word (declined, nothing to do).
    static Outcome stopped() { return {false, {}, ui::Icon::Information, {}, -1, {}}; }
    static Outcome box(const QString &message, ui::Icon icon = ui::Icon::Information, bool done = false)
    {
        return {done, message, icon, {}, -1, {}};
    }
    static Outcome onPage(const QString &errorLine, const QString &message, int page, const QString &field = {})
    {
        return {false, message, ui::Icon::Information, errorLine, page, field};
    }
    bool failed() const { return !done; }
};

} // namespace amb::invoicing
