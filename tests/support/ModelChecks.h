#pragma once

// Qt's model tester on the models that feed the grids: it checks every rule
// of an item model (row and column counts that agree with the indexes, the
// parents, the data of each role, the order and bounds of every insert,
// remove and reset signal) when it is attached and at each change after,
// and fails the running test at the first rule broken. The tester also
// fetches more rows of a model that reads a page at a time, on its own: a
// test that counts the pages read does not watch that model.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QWidget>

namespace modelchecks {

// Watches `model` for as long as it lives (once, however often asked).
inline void watchModel(QAbstractItemModel *model)
{
    if (!model || model->property("ambModelWatched").toBool())
        return;
    model->setProperty("ambModelWatched", true);
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

// Watches the model of every grid and list of `window`.
inline void watchGridModels(QWidget *window)
{
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        watchModel(view->model());
}

} // namespace modelchecks
