#pragma once

#include "ChartBars.h"

#include <QImage>
#include <QWidget>

class Q3DBars;

namespace amb::stats {

// The viewer's bars in three dimensions, with the camera turned and raised
// by two angles. The 3D graph needs an OpenGL context: create this view only
// when available() says one can be had (without one the graph cannot draw
// and ends the program).
class Bars3DView : public QWidget
{
    Q_OBJECT

public:
    // Whether an OpenGL context can be had on this display; when not, why
    // (a text for the user). Asked once per program.
    static bool available(QString *reason = nullptr);

    explicit Bars3DView(QWidget *parent = nullptr);
    ~Bars3DView() override;

    // One row of bars per amount shown, each in the amount's colour and
    // named after it, one column per row of the work table.
    void setBars(const QList<ChartBar> &bars);
    int barCount() const;
    QStringList columnLabels() const;
    // The names of the rows (the amounts shown), in order.
    QStringList rowLabels() const;
    // The labels of the value axis, numbers as the program's locale writes them.
    QStringList valueLabels() const;

    // Writes each bar's value over it ("Etichette").
    void setValuesShown(bool shown);
    // The values written over the bars, in the order of the bars; empty when not shown.
    QStringList shownValues() const;

    // Rotation (around the vertical axis) and inclination in degrees, 0 to 360.
    void setCamera(int rotation, int inclination);
    float cameraRotation() const;
    float cameraInclination() const;
    // The inclination as the camera takes it: 0 to 360 folded into -90 to 90.
    static float cameraElevation(int inclination);
    // Whether the names of the rows can be read from the camera's angles:
    // looking along the rows from low down, they fall one on the other.
    static bool rowNamesReadable(int rotation, int inclination);

    QImage render(const QSize &size);

private:
    void showValues();
    void showRowNames();

    Q3DBars *m_graph = nullptr;
    QWidget *m_container = nullptr;
    QList<ChartBar> m_shown;
    // The row of the graph each amount's bars stand in, -1 for none.
    QList<int> m_rowOfAmount = QList<int>(3, -1);
    bool m_valuesShown = false;
    QStringList m_rowNames;
    bool m_rowNamesReadable = false;
};

} // namespace amb::stats
