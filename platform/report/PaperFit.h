#pragma once

#include "ReportProject.h"

namespace amb::report {

// How a project's objects lie on its paper: what of them would go beyond
// the paper or out of their box, which the designer refuses to save, and
// the project as it prints, where nothing does.
struct AMB_REPORT_EXPORT PaperFit
{
    // An object, or its columns, that would go beyond what holds them.
    struct Overreach
    {
        enum What {
            Text,         // a text beyond the paper
            Table,        // the table beyond the paper
            TableColumns, // the table's columns beyond the paper's right edge
            ListColumns,  // a text's columns wider than its box
        };
        What what = Text;
        qsizetype text = -1;  // the text's index, for Text and ListColumns
        // Across the paper: where its right edge would be; else its bottom.
        bool across = true;
        double reach = 0.0;  // mm from the paper's left or top edge
        double limit = 0.0;  // where what holds it ends, likewise
    };
    static QList<Overreach> overreaches(const ReportProject &project);

    // Where a text's lines go within a place: inside its frame when it has one.
    static QRectF textBox(const TextObject &text, const QRectF &place);
    static QRectF textBox(const TextObject &text) { return textBox(text, text.rect); }
    // How wide a text's columns are together, and where a table's end.
    static double width(const QList<TextColumn> &columns);
    static double columnsRight(const TableObject &table);

    // The project as it prints, every figure on the paper: a page whose
    // objects go beyond the paper drawn smaller as a whole, until they are
    // on it; a table's columns beyond the paper's right edge narrower, in
    // proportion, until they end where the table's box does (at the paper's
    // edge, when the box goes beyond it). A text's columns wider than its box
    // share it alike (ListShape). The paper's own objects print as they are.
    static ReportProject printed(const ReportProject &project);
};

} // namespace amb::report
