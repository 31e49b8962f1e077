#pragma once

#include "KindProfile.h"

#include <QList>
#include <QString>

class QTabWidget;
class QWidget;

namespace amb::invoicing {

// Which of the base object's key filters a box passes its keys through.
enum class KeyKind { None, Digits, Number, Text };

// The controls of the editor's pages, made from tables: every control has
// the name the documents' windows give it, so that the editor, its later
// parts and the tests reach it by name. What a kind lacks (transport,
// expenses, discounts, ...) is not made.
class EditorPages
{
public:
    struct Binding
    {
        QString control;
        QString column;
    };
    struct Filter
    {
        QString control;
        KeyKind keys;
    };
    struct Built
    {
        QList<Binding> header; // boxes bound to the header record
        QList<Binding> row;    // boxes bound to the current row
        QList<Filter> filters;
    };

    // Makes one page for each of the kind's pages, each holding its panel
    // (document panels start disabled and hidden), and the controls of each
    // panel.
    static Built build(QTabWidget *tabs, const KindProfile &profile);
};

} // namespace amb::invoicing
